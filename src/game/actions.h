// The things a player asks of the game, whichever key or controller button asked: screens react
// to actions rather than to keys, so keys can be rebound and a controller can play. Each action
// has a name for the settings file, a label the game speaks, and the screens it acts on.
#pragma once

#include <SDL2/SDL.h>

#include <bitset>
#include <cstddef>
#include <optional>
#include <string_view>

namespace zanto {

enum class Action {
    move_up,
    move_down,
    move_left,
    move_right,
    next_signal,
    previous_signal,
    intercept, // intercept a signal, or confirm what is selected
    back,
    log,
    achievements,
    pause,
    replay,
    skip,
    help,
    say_again,
    where_am_i,
    settings, // open the settings over the field
    access_audio,
    fullscreen,
    reload_story, // read the story's files again
};

inline constexpr size_t ACTION_COUNT = static_cast<size_t>(Action::reload_story) + 1;

// Where an action acts. Two actions may share a key only when they never act on the same
// screen: skip and move down share S, since one acts while a transmission plays and the other
// on the screens moved through.
enum ActionReach : unsigned {
    REACH_NAVIGATION = 1, // menus, the field, questions, lists and the other screens moved through
    REACH_PLAYBACK = 2,   // a transmission playing
    REACH_EVERYWHERE = REACH_NAVIGATION | REACH_PLAYBACK,
};

// The action's name in the settings file, e.g. "move_up".
std::string_view action_name(Action action);
// The action's spoken and shown label, e.g. "Move up".
std::string_view action_label(Action action);
// The screens an action acts on.
unsigned action_reach(Action action);
// The action named, or nothing for a name no action has.
std::optional<Action> action_from_name(std::string_view name);

// One press of a key or of a controller button, and the actions it stands for.
struct Press {
    std::bitset<ACTION_COUNT> actions; // the actions bound to what was pressed
    SDL_Keycode key = SDLK_UNKNOWN;    // the key pressed; unknown for a controller button
    bool shift = false;                // Shift was held with the key

    bool is(Action action) const { return actions.test(static_cast<size_t>(action)); }
    // Whether the press came from a letter key (A to Z).
    bool letter() const { return key >= SDLK_a && key <= SDLK_z; }
    // Intercept pressed on anything but a letter: a letter bound to it intercepts in the field
    // and connects on the switchboard, yet never answers a question or picks a menu option, so
    // a double press of E cannot accept a call by accident. Enter confirms too while no other
    // action has it, so intercept bound to a letter alone cannot lock the player in a menu.
    bool confirms() const {
        const bool enter = key == SDLK_RETURN || key == SDLK_KP_ENTER;
        return (is(Action::intercept) && !letter()) || (enter && actions.none());
    }
};

// A press that stands for one action, as a controller button does.
Press press_of(Action action);

} // namespace zanto
