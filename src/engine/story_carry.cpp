/*
 * Moves a story in progress onto new content. misfit refuses a story whose act does not fit.
 * Otherwise the state is rebuilt through its save form over the new content. The old active
 * signals and queued hijack point into the old content, so each is replaced by its match in the
 * new one, or dropped.
 */
#include "engine/story_carry.h"

namespace zanto {
namespace {

// The signal of the new content with the same path and signal id, if it is still of the same
// kind and not used up.
const Signal *same_signal(const Signal &old, const StoryState &carried, const GameData &after) {
    // Checked against the carried state, so a path used up in the save is never matched again.
    if (carried.consumed.count(old.path_id) != 0)
        return nullptr;
    for (const Signal &signal : after.signals)
        if (signal.path_id == old.path_id && signal.id == old.id && signal.hijack == old.hijack)
            return &signal;
    return nullptr;
}

std::optional<std::string> misfit(const StoryState &before, const GameData &after) {
    const SaveRecord record = before.to_save();
    if (auto outside = save_misfit(record, after))
        return outside;
    const auto acts = static_cast<int64_t>(after.act_tags.size());
    // For example, a story that ended at act 3 of 3 must restart when the new content has 4 acts.
    if (before.game_over && before.act_index < acts)
        return "the story had ended, and the new story has acts left to play";
    return std::nullopt;
}

} // namespace

CarriedStory carry_story(const StoryState &before, const GameData &after) {
    if (auto why = misfit(before, after))
        return {std::nullopt, std::move(*why)};
    StoryState carried = StoryState::from_save(before.to_save(), after);
    for (const Signal *old : before.active)
        if (const Signal *signal = same_signal(*old, carried, after))
            carried.active.push_back(signal);
    if (before.queued_hijack != nullptr)
        carried.queued_hijack = same_signal(*before.queued_hijack, carried, after);
    carried.last_connection = before.last_connection;
    return {std::move(carried), ""};
}

} // namespace zanto
