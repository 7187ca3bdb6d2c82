// Which keys stand for which action: the game's own keys by default, rebound by the player and
// kept in the settings file as each action's list of SDL key names. A key may serve two actions
// only when they never act on the same screen, and the bindings refuse anything else.
#pragma once

#include "engine/readings.h"
#include "game/actions.h"

#include <SDL2/SDL.h>

#include <array>
#include <compare>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zanto {

// The default keys that say again the last thing the game said, and where the player is.
inline constexpr SDL_Keycode SAY_AGAIN_KEY = SDLK_F3;
inline constexpr SDL_Keycode WHERE_AM_I_KEY = SDLK_F4;

// A key, with or without Shift: Shift+Tab is a key of its own, while any other modifier held
// with a key is not looked at.
struct KeyChord {
    SDL_Keycode key = SDLK_UNKNOWN;
    bool shift = false;
    auto operator<=>(const KeyChord &) const = default;
};

// The chord's name: SDL's name of the key, after "Shift+" when it needs Shift ("W", "Return",
// "Shift+Tab").
std::string chord_name(KeyChord chord);
// The chord a name stands for, or nothing for a key SDL does not know.
std::optional<KeyChord> chord_from_name(std::string_view name);

class KeyBindings {
public:
    // The game's own keys: the arrows and W A S D move, Tab and Shift+Tab jump between signals,
    // Enter or E intercepts, Escape goes back, N the log, L the achievements, Space pauses, R
    // replays, S skips, F1 help, F3 says again, F4 where am I, F5 the settings, F2 accessibility
    // audio, F11 full screen, F6 reloads the story.
    static KeyBindings defaults();
    // The bindings kept in the settings file: an object of action names, each with its list of
    // key names; an action left out keeps its own keys. Anything wrong in it (not an object, an
    // unknown action, a key name SDL does not know, an empty list, a key taken twice where both
    // actions act) gives the defaults and one message in faults.
    static KeyBindings from_json(const Json &keys, std::vector<std::string> &faults);
    // The bindings as the settings file keeps them, every action in order.
    Json to_json() const;

    // The keys of an action, in the order they were bound.
    const std::vector<KeyChord> &keys(Action action) const;
    // The keys of an action by name, joined for speaking: "Up, W".
    std::string key_names(Action action) const;
    // The keys of actions as a footer, a hint or the help names them: the words given for the
    // game's own keys while each of the actions keeps them ("WASD / ARROWS"), else the keys
    // bound now, each action's joined by " or " and the actions' by " / " ("I or Up / K").
    std::string hint(std::span<const Action> actions, std::string_view usual) const;
    std::string hint(std::initializer_list<Action> actions, std::string_view usual) const {
        return hint(std::span<const Action>(actions.begin(), actions.size()), usual);
    }
    // As hint, for the keys that pick a menu option or answer a question: those of intercept's
    // keys and Enter for which Press::confirms holds.
    std::string confirm_hint(std::string_view usual) const;
    // What a key pressed on the keyboard stands for. Shift+key stands for the actions bound to
    // it with Shift when there are any, else for those of the key alone.
    Press press(const SDL_Keysym &key) const;
    // The other action that already uses the chord on a screen where the action acts, if any.
    std::optional<Action> conflict(Action action, KeyChord chord) const;
    // Makes the chord the action's one key, unless it conflicts: then nothing changes and the
    // action in the way is returned.
    std::optional<Action> bind(Action action, KeyChord chord);

    bool operator==(const KeyBindings &) const = default;

private:
    // What pressing the chord stands for.
    Press press_of_chord(KeyChord chord) const;
    std::array<std::vector<KeyChord>, ACTION_COUNT> keys_; // each action's keys
};

} // namespace zanto
