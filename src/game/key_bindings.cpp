/*
 * Keeps each action's list of key chords in an array indexed by the action's value and turns real
 * key presses into the set of actions they stand for. defaults builds the game's keys; from_json
 * starts from them, overlays every action named in the settings file, checks the result, and on
 * any fault throws it all away for the defaults with one message. Two actions may share a chord
 * only when their reach values share no bit; conflict tests this, and both check_unique and bind
 * rely on it. hint and confirm_hint name keys for display and speech, and press_of_chord runs a
 * chord through the same press logic as a real key.
 */
#include "game/key_bindings.h"

#include <algorithm>
#include <stdexcept>

namespace zanto {
namespace {

constexpr std::string_view SHIFT_PREFIX = "Shift+";

// Relies on actions numbered 0 to ACTION_COUNT − 1, which the loops below also assume when they
// cast an index back to an Action.
size_t index_of(Action action) {
    return static_cast<size_t>(action);
}

// Two actions act together when their reach values share any bit; only then is a shared key
// ambiguous.
bool acts_together(Action a, Action b) {
    return (action_reach(a) & action_reach(b)) != 0;
}

// A fault in the settings file's key bindings, told in one message.
struct BindingFault : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::vector<KeyChord> chords_from_json(std::string_view action, const Json &names) {
    // An empty list is refused, so a settings file cannot leave an action with no key.
    if (!names.is_array() || names.empty())
        throw BindingFault("the keys of \"" + std::string(action) +
                           "\" are not a list of key names");
    std::vector<KeyChord> chords;
    for (const Json &name : names) {
        const std::optional<KeyChord> chord =
            name.is_string() ? chord_from_name(name.get<std::string>()) : std::nullopt;
        if (!chord)
            throw BindingFault(name.dump() + " for \"" + std::string(action) +
                               "\" is not a key name");
        chords.push_back(*chord);
    }
    return chords;
}

// Throws at the first key taken by two actions, or twice by one, where they act.
void check_unique(const KeyBindings &bindings) {
    // Duplicates within one action are caught by the earlier-element search, since conflict skips
    // the action itself; duplicates between actions are caught by conflict.
    for (size_t each = 0; each < ACTION_COUNT; ++each) {
        const auto action = static_cast<Action>(each);
        const std::vector<KeyChord> &chords = bindings.keys(action);
        for (auto chord = chords.begin(); chord != chords.end(); ++chord) {
            // Searching only up to the current chord finds an earlier equal one: for ["W", "W"],
            // the second W matches the first and throws.
            if (std::find(chords.begin(), chord, *chord) != chord)
                throw BindingFault(chord_name(*chord) + " is listed twice for " +
                                   std::string(action_name(action)));
            if (const std::optional<Action> other = bindings.conflict(action, *chord))
                throw BindingFault(chord_name(*chord) + " is bound to both " +
                                   std::string(action_name(action)) + " and " +
                                   std::string(action_name(*other)));
        }
    }
}

std::string joined_names(const std::vector<KeyChord> &chords, std::string_view separator) {
    std::string names;
    for (const KeyChord &chord : chords)
        names += (names.empty() ? "" : std::string(separator)) + chord_name(chord);
    return names;
}

} // namespace

std::string chord_name(KeyChord chord) {
    return (chord.shift ? std::string(SHIFT_PREFIX) : "") + SDL_GetKeyName(chord.key);
}

std::optional<KeyChord> chord_from_name(std::string_view name) {
    KeyChord chord;
    // A name that is exactly "Shift+" is not stripped, so its whole text is looked up as a key
    // name.
    if (name.starts_with(SHIFT_PREFIX) && name.size() > SHIFT_PREFIX.size()) {
        chord.shift = true;
        name.remove_prefix(SHIFT_PREFIX.size());
    }
    chord.key = SDL_GetKeyFromName(std::string(name).c_str());
    return chord.key == SDLK_UNKNOWN ? std::nullopt : std::optional<KeyChord>(chord);
}

KeyBindings KeyBindings::defaults() {
    // move_down and skip both take S, which conflict accepts only while those two actions' reach
    // values share no bit.
    const auto plain = [](SDL_Keycode key) { return KeyChord{key, false}; };
    KeyBindings bindings;
    auto set = [&bindings](Action action, std::vector<KeyChord> chords) {
        bindings.keys_[index_of(action)] = std::move(chords);
    };
    set(Action::move_up, {plain(SDLK_UP), plain(SDLK_w)});
    set(Action::move_down, {plain(SDLK_DOWN), plain(SDLK_s)});
    set(Action::move_left, {plain(SDLK_LEFT), plain(SDLK_a)});
    set(Action::move_right, {plain(SDLK_RIGHT), plain(SDLK_d)});
    set(Action::next_signal, {plain(SDLK_TAB)});
    set(Action::previous_signal, {KeyChord{SDLK_TAB, true}});
    set(Action::intercept, {plain(SDLK_RETURN), plain(SDLK_e)});
    set(Action::back, {plain(SDLK_ESCAPE)});
    set(Action::log, {plain(SDLK_n)});
    set(Action::achievements, {plain(SDLK_l)});
    set(Action::pause, {plain(SDLK_SPACE)});
    set(Action::replay, {plain(SDLK_r)});
    set(Action::skip, {plain(SDLK_s)});
    set(Action::help, {plain(SDLK_F1)});
    set(Action::say_again, {plain(SAY_AGAIN_KEY)});
    set(Action::where_am_i, {plain(WHERE_AM_I_KEY)});
    set(Action::settings, {plain(SDLK_F5)});
    set(Action::access_audio, {plain(SDLK_F2)});
    set(Action::fullscreen, {plain(SDLK_F11)});
    set(Action::reload_story, {plain(SDLK_F6)});
    return bindings;
}

KeyBindings KeyBindings::from_json(const Json &keys, std::vector<std::string> &faults) {
    // Starting from the defaults lets an action missing from the file keep its own keys.
    KeyBindings bindings = defaults();
    try {
        if (!keys.is_object())
            throw BindingFault("they are not an object of actions");
        for (const auto &[name, chords] : keys.items()) {
            const std::optional<Action> action = action_from_name(name);
            if (!action)
                throw BindingFault("\"" + name + "\" is not an action");
            bindings.keys_[index_of(*action)] = chords_from_json(name, chords);
        }
        check_unique(bindings);
    } catch (const BindingFault &fault) {
        faults.push_back(std::string("The key bindings were reset to the defaults: ") +
                         fault.what() + ".");
        // Any single fault throws away every change read so far, not just the faulty action.
        return defaults();
    }
    return bindings;
}

Json KeyBindings::to_json() const {
    Json object = Json::object();
    for (size_t each = 0; each < ACTION_COUNT; ++each) {
        Json names = Json::array();
        for (const KeyChord &chord : keys_[each])
            names.push_back(chord_name(chord));
        object[std::string(action_name(static_cast<Action>(each)))] = names;
    }
    return object;
}

const std::vector<KeyChord> &KeyBindings::keys(Action action) const {
    return keys_[index_of(action)];
}

std::string KeyBindings::key_names(Action action) const {
    return joined_names(keys(action), ", ");
}

std::string KeyBindings::hint(std::span<const Action> actions, std::string_view usual) const {
    // Built once on first use. all_of on an empty list is true, so a list with no actions always
    // gets usual.
    static const KeyBindings DEFAULTS = defaults();
    if (std::all_of(actions.begin(), actions.end(),
                    [this](Action action) { return keys(action) == DEFAULTS.keys(action); }))
        return std::string(usual);
    std::string named;
    for (const Action action : actions)
        named += (named.empty() ? "" : " / ") + joined_names(keys(action), " or ");
    return named;
}

std::string KeyBindings::confirm_hint(std::string_view usual) const {
    static const KeyBindings DEFAULTS = defaults();
    if (keys(Action::intercept) == DEFAULTS.keys(Action::intercept))
        return std::string(usual);
    // Keeps the intercept keys whose press confirms and adds Enter if it confirms without being
    // bound; if none confirm, all intercept keys are named. With intercept bound only to F, and F
    // not confirming but Enter confirming, this gives "Return".
    std::vector<KeyChord> confirming;
    const KeyChord enter{SDLK_RETURN, false};
    for (const KeyChord &chord : keys(Action::intercept))
        if (press_of_chord(chord).confirms())
            confirming.push_back(chord);
    if (std::find(confirming.begin(), confirming.end(), enter) == confirming.end() &&
        press_of_chord(enter).confirms())
        confirming.push_back(enter);
    return joined_names(confirming.empty() ? keys(Action::intercept) : confirming, " or ");
}

Press KeyBindings::press_of_chord(KeyChord chord) const {
    // A keysym with no scancode and left Shift when the chord needs Shift, so the chord takes the
    // same path as a real key.
    return press({SDL_SCANCODE_UNKNOWN, chord.key,
                  static_cast<Uint16>(chord.shift ? KMOD_LSHIFT : KMOD_NONE), 0});
}

Press KeyBindings::press(const SDL_Keysym &key) const {
    Press press;
    press.key = key.sym;
    press.shift = (key.mod & KMOD_SHIFT) != 0;
    const auto bound = [this](KeyChord chord, size_t action) {
        return std::find(keys_[action].begin(), keys_[action].end(), chord) != keys_[action].end();
    };
    const KeyChord shifted{key.sym, true};
    bool with_shift = false;
    // Shift+key is read as the shifted chord only when some action binds it: Shift+Tab matches
    // previous_signal's chord and so not next_signal, while Shift+W has no shifted binding and
    // falls back to plain W, move_up.
    for (size_t each = 0; press.shift && each < ACTION_COUNT; ++each)
        with_shift = with_shift || bound(shifted, each);
    const KeyChord chord{key.sym, with_shift};
    for (size_t each = 0; each < ACTION_COUNT; ++each)
        press.actions.set(each, bound(chord, each));
    return press;
}

std::optional<Action> KeyBindings::conflict(Action action, KeyChord chord) const {
    for (size_t each = 0; each < ACTION_COUNT; ++each) {
        const auto other = static_cast<Action>(each);
        const std::vector<KeyChord> &chords = keys_[each];
        // The action itself is skipped, so rebinding an action to a key it already holds is no
        // conflict.
        if (other != action && acts_together(action, other) &&
            std::find(chords.begin(), chords.end(), chord) != chords.end())
            return other;
    }
    return std::nullopt;
}

std::optional<Action> KeyBindings::bind(Action action, KeyChord chord) {
    if (const std::optional<Action> other = conflict(action, chord))
        return other;
    keys_[index_of(action)] = {chord};
    return std::nullopt;
}

} // namespace zanto
