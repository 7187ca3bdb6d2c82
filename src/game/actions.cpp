/*
 * Holds one table row per action, with its file name, spoken label and reach mask, indexed by the
 * Action value. The lookups index the table directly. action_from_name searches it in order.
 * press_of builds a Press carrying a single action.
 */
#include "game/actions.h"

#include <array>

namespace zanto {
namespace {

// reach is a mask of ActionReach bits.
struct ActionInfo {
    std::string_view name;
    std::string_view label;
    unsigned reach;
};

// In the order of the Action enum.
constexpr std::array<ActionInfo, ACTION_COUNT> ACTIONS{{
    {"move_up", "Move up", REACH_NAVIGATION},
    {"move_down", "Move down", REACH_NAVIGATION},
    {"move_left", "Move left", REACH_NAVIGATION},
    {"move_right", "Move right", REACH_NAVIGATION},
    {"next_signal", "Next signal", REACH_NAVIGATION},
    {"previous_signal", "Previous signal", REACH_NAVIGATION},
    {"intercept", "Intercept or confirm", REACH_NAVIGATION},
    {"back", "Back", REACH_NAVIGATION},
    {"log", "Log", REACH_NAVIGATION},
    {"achievements", "Achievements", REACH_NAVIGATION},
    {"pause", "Pause or resume", REACH_PLAYBACK},
    // Replays a transmission, and reads the help, the credits or an achievement again.
    {"replay", "Replay or read again", REACH_EVERYWHERE},
    {"skip", "Skip", REACH_PLAYBACK},
    {"help", "Help", REACH_EVERYWHERE},
    {"say_again", "Say again", REACH_EVERYWHERE},
    {"where_am_i", "Where am I", REACH_EVERYWHERE},
    {"settings", "Settings", REACH_NAVIGATION},
    {"access_audio", "Accessibility audio", REACH_EVERYWHERE},
    {"fullscreen", "Full screen", REACH_EVERYWHERE},
    {"reload_story", "Reload the story", REACH_EVERYWHERE},
}};

// Indexes by the enum value, so ACTIONS must keep the enum's order and count.
const ActionInfo &info(Action action) {
    return ACTIONS[static_cast<size_t>(action)];
}

} // namespace

std::string_view action_name(Action action) {
    return info(action).name;
}

std::string_view action_label(Action action) {
    return info(action).label;
}

unsigned action_reach(Action action) {
    return info(action).reach;
}

// The comparison is exact and case-sensitive, so "Move_up" gives nothing.
std::optional<Action> action_from_name(std::string_view name) {
    for (size_t each = 0; each < ACTION_COUNT; ++each)
        if (ACTIONS[each].name == name)
            return static_cast<Action>(each);
    return std::nullopt;
}

// key stays SDLK_UNKNOWN, so letter() is false. A press made for intercept therefore confirms().
Press press_of(Action action) {
    Press press;
    press.actions.set(static_cast<size_t>(action));
    return press;
}

} // namespace zanto
