// Sets up a story state for a test in one line: `edit_state(engine)->mask = 4;` changes a copy
// of the engine's state and puts it back, without a refresh, at the end of the statement.
#pragma once

#include "engine/story_engine.h"

namespace zanto {

class StateEdit {
public:
    explicit StateEdit(StoryEngine &engine) : engine_(engine), state_(engine.state()) {}
    ~StateEdit() { engine_.set_state(state_); }
    StateEdit(const StateEdit &) = delete;
    StateEdit &operator=(const StateEdit &) = delete;

    StoryState *operator->() { return &state_; }

private:
    StoryEngine &engine_;
    StoryState state_;
};

inline StateEdit edit_state(StoryEngine &engine) {
    return StateEdit(engine);
}

} // namespace zanto
