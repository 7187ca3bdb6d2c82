// Carrying a story in progress over into a new version of its content, as an author edits the
// story while playing it. What the new content still holds is kept: the tags, mask, used-up
// paths, notes, achievements and act, and the signals on offer and the hijack waiting where the
// new content still has them; what it no longer holds is a reason to start again.
#pragma once

#include "engine/content.h"
#include "engine/story_state.h"

#include <optional>
#include <string>

namespace zanto {

// The carried state, before the refresh that fills the field again, or why there is none.
struct CarriedStory {
    std::optional<StoryState> state;
    std::string why; // when there is no state: why the story must start again, in words
};

// Carries a story of old content into new content. Signals are matched by path and signal id;
// an active signal or queued hijack that the new content lacks, or that is used up there, is
// dropped. The story starts again when its act lies outside the new content's acts, or when it
// was over and the new content has acts left to play.
CarriedStory carry_story(const StoryState &before, const GameData &after);

} // namespace zanto
