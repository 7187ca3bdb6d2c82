/*
 * Converts between the save record and a story state, starting both a new and a loaded story from
 * the content's initial tags.
 */
#include "engine/story_state.h"

namespace zanto {

StoryState StoryState::beginning(const GameData &data) {
    StoryState state;
    state.mask = data.initial_mask;
    state.tags = data.initial_tags;
    return state;
}

StoryState StoryState::from_save(const SaveRecord &record, const GameData &data) {
    StoryState state;
    state.mask = record.mask;
    state.tags = data.initial_tags;
    // Saved values overwrite or append to the initial tags, so a tag the save lacks keeps its
    // initial value and place.
    for (const auto &[name, value] : record.tags.entries())
        state.tags.set(name, value);
    state.consumed = PathSet(record.consumed);
    state.notes = record.notes;
    state.achievements = record.achievements;
    state.act_index = record.act_index;
    state.game_over = record.game_over;
    return state;
}

SaveRecord StoryState::to_save() const {
    // active, queued_hijack and last_connection are left out, as from_save leaves them empty.
    return SaveRecord{mask, tags, consumed.to_set(), notes, achievements, act_index, game_over};
}

} // namespace zanto
