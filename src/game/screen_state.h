// The screens the game can show and what a playback plays. Both are typed, so a screen without
// key handling or drawing is a compile error; their names are the ones the game's messages and
// tests use.
#pragma once

#include <cstddef>
#include <ostream>
#include <string_view>

namespace zanto {

enum class ScreenState {
    menu,               // the main menu
    aether,             // the field with the receiver and the signals
    intercept_confirm,  // asks whether to intercept the targeted signal
    connections,        // the switchboard
    connection_confirm, // asks whether to connect the caller with the chosen connection
    playback,           // a transmission or a radio hijack plays
    notes,              // the log
    achievements,       // the unlocked achievements
    help,               // the keyboard controls
    credits,            // the end of the story
    blocked,            // a hijack's switchboard with no eligible destination
    new_game_confirm,   // asks before NEW GAME replaces a story saved midway
    settings,           // the player's settings
    key_bindings,       // the keys of each action, rebound by pressing them
};

// How many screens there are: the states count from 0 up to the last one.
inline constexpr size_t SCREEN_COUNT = static_cast<size_t>(ScreenState::key_bindings) + 1;

// What the playback screen plays; none before the first playback.
enum class PlaybackKind { none, hijack, connection };

// The screen's name in lower snake case, e.g. "intercept_confirm".
std::string_view screen_name(ScreenState state);

inline std::ostream &operator<<(std::ostream &out, ScreenState state) {
    return out << screen_name(state);
}

} // namespace zanto
