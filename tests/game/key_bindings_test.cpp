// The key bindings as plain rules: what the settings file may hold, which rebindings are
// refused, and which actions a key press stands for.
#include "game/key_bindings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zanto {
namespace {

using ::testing::HasSubstr;

// The .value() call throws std::bad_optional_access when the name does not parse, so this helper
// is only given names the tests expect to be accepted.
KeyChord chord(const char *name) {
    return chord_from_name(name).value();
}

// Each name is parsed, and each accepted chord is written back in one spelling. For example, "w"
// parses to the same chord as "W" and is written "W". Unknown names, a "Shift+" with no key after
// it, and an empty name all give no chord.
TEST(KeyChords, NamesReadAndWrittenAsSdlHasThem) {
    struct Case {
        const char *name;
        // No chord here means the name must be refused.
        std::optional<KeyChord> chord;
        // Only compared when a chord is expected, so the refused cases leave it empty.
        const char *written;
    };
    for (const Case &c : {
             Case{"W", KeyChord{SDLK_w, false}, "W"},
             Case{"w", KeyChord{SDLK_w, false}, "W"},
             Case{"Return", KeyChord{SDLK_RETURN, false}, "Return"},
             Case{"Shift+Tab", KeyChord{SDLK_TAB, true}, "Shift+Tab"},
             Case{"F11", KeyChord{SDLK_F11, false}, "F11"},
             Case{"PageDown", KeyChord{SDLK_PAGEDOWN, false}, "PageDown"},
             Case{"NoSuchKey", std::nullopt, ""},
             Case{"Shift+", std::nullopt, ""},
             Case{"", std::nullopt, ""},
         }) {
        EXPECT_EQ(chord_from_name(c.name), c.chord) << c.name;
        // Refused names have no chord to write back, so only accepted ones are checked against
        // chord_name.
        if (c.chord) {
            EXPECT_EQ(chord_name(*c.chord), c.written) << c.name;
        }
    }
}

// A settings text with any fault is dropped as a whole. The result equals the defaults, and the
// faults list holds exactly one message, even when the text has several faults. Texts without
// faults are taken as written, and actions they leave out keep their default keys.
TEST(KeyBindingsFile, BadInputGivesTheDefaultsAndOneMessage) {
    struct Case {
        const char *what;
        const char *keys;
        const char *fault; // part of the one message, or "" for none
        Action action;     // an action whose keys are checked
        const char *names; // its keys afterwards
    };
    for (const Case &c : {
             // key_names joins an action's keys with ", " in stored order, so the default move_up
             // reads "Up, W". In the "many faults" case, the single message is expected to name
             // "jump" rather than the faults listed after it.
             Case{"nothing rebound", "{}", "", Action::move_up, "Up, W"},
             Case{"one action rebound", R"({"move_up": ["I", "Up"]})", "", Action::move_up,
                  "I, Up"},
             Case{"an action left out keeps its keys", R"({"move_up": ["I"]})", "",
                  Action::move_down, "Down, S"},
             Case{"keys shared by actions that never act together", R"({"pause": ["P"],
                  "skip": ["W"]})",
                  "", Action::skip, "W"},
             Case{"a key name SDL does not know", R"({"move_up": ["Up", "Squiggle"]})",
                  "\"Squiggle\" for \"move_up\" is not a key name", Action::move_up, "Up, W"},
             Case{"a key taken from another action", R"({"move_up": ["S"]})",
                  "S is bound to both move_up and move_down", Action::move_up, "Up, W"},
             Case{"a key given to a global action too", R"({"log": ["F1"]})",
                  "F1 is bound to both log and help", Action::log, "N"},
             Case{"the settings on another key", R"({"settings": ["F7"]})", "", Action::settings,
                  "F7"},
             Case{"the settings' key taken for the log", R"({"log": ["F5"]})",
                  "F5 is bound to both log and settings", Action::settings, "F5"},
             Case{"a key listed twice", R"({"back": ["Escape", "Escape"]})",
                  "Escape is listed twice for back", Action::back, "Escape"},
             Case{"the same key for pause and skip", R"({"pause": ["S"]})",
                  "S is bound to both pause and skip", Action::pause, "Space"},
             Case{"an unknown action", R"({"jump": ["J"]})", "\"jump\" is not an action",
                  Action::move_up, "Up, W"},
             Case{"no keys at all", R"({"back": []})", "not a list of key names", Action::back,
                  "Escape"},
             Case{"a name that is no text", R"({"back": [27]})", "27", Action::back, "Escape"},
             Case{"not an object", "[\"W\"]", "not an object", Action::move_up, "Up, W"},
             Case{"many faults at once", R"({"jump": [1], "move_up": ["Squiggle", "S"]})",
                  "\"jump\" is not an action", Action::move_up, "Up, W"},
         }) {
        // from_json reports into this list instead of failing, so each case starts with a fresh
        // empty one.
        std::vector<std::string> faults;
        // The "not an object" case parses to a JSON array, so from_json must also handle a top
        // level that is not an object.
        const KeyBindings bindings = KeyBindings::from_json(Json::parse(c.keys), faults);
        // This is checked before the faults, so faulty cases also show that the action kept its
        // default keys.
        EXPECT_EQ(bindings.key_names(c.action), c.names) << c.what;
        // A fault text whose first character is the terminator means the case expects no message
        // at all.
        if (*c.fault == '\0') {
            EXPECT_TRUE(faults.empty()) << c.what;
            continue;
        }
        // ASSERT returns from the whole test on a wrong count. That ends the remaining cases, but
        // it keeps faults[0] from being read out of range.
        ASSERT_EQ(faults.size(), 1u) << c.what;
        EXPECT_THAT(faults[0], HasSubstr(c.fault)) << c.what;
        // Besides naming the fault, each message must tell the player that the keys went back to
        // the defaults.
        EXPECT_THAT(faults[0], HasSubstr("reset to the defaults")) << c.what;
        // All bindings are compared, not just the checked action, so a partly applied file would
        // fail here.
        EXPECT_EQ(bindings, KeyBindings::defaults()) << c.what;
    }
}

// to_json writes one entry per action, each an array of key names. Reading the dumped text back
// gives bindings equal to those written, with no faults.
TEST(KeyBindingsFile, WhatIsWrittenReadsBackTheSame) {
    KeyBindings bindings = KeyBindings::defaults();
    // bind returns std::nullopt when it accepts the key. ASSERT stops the test if Q or Shift+E
    // clashed with a default.
    ASSERT_EQ(bindings.bind(Action::previous_signal, chord("Q")), std::nullopt);
    ASSERT_EQ(bindings.bind(Action::next_signal, chord("Shift+E")), std::nullopt);
    const Json written = bindings.to_json();
    // After a bind, the action's list holds only the new key, because bind replaces every key the
    // action had.
    EXPECT_EQ(written["previous_signal"], Json::array({"Q"}));
    // Untouched actions keep both default keys in their default order.
    EXPECT_EQ(written["move_up"], Json::array({"Up", "W"}));
    EXPECT_EQ(written.size(), ACTION_COUNT);
    std::vector<std::string> faults;
    // Going through dump() and parse() sends the bindings through text, as a saved file would be.
    EXPECT_EQ(KeyBindings::from_json(Json::parse(written.dump()), faults), bindings);
    EXPECT_TRUE(faults.empty());
}

// bind refuses a key that another action already uses where both can act, and returns that other
// action. A key held only by an action that never acts alongside this one is accepted. A refused
// bind must leave every binding as it was.
TEST(KeyBindingsRebinding, AKeyAnotherActionUsesWhereItActsIsRefused) {
    struct Case {
        Action action;
        const char *key;
        // The action bind must name as blocking the key, or std::nullopt when the bind should
        // succeed.
        std::optional<Action> in_the_way;
    };
    for (const Case &c : {
             // Shared keys are accepted only where the actions never meet: skip on W and settings
             // on Space pass, because skip and pause act only in playback. reload_story clashes
             // with keys from every screen, S included. Shift+A counts as a different chord from
             // A.
             Case{Action::move_up, "I", std::nullopt},
             Case{Action::move_up, "S", Action::move_down},
             Case{Action::move_up, "Up", std::nullopt}, // its own key again
             Case{Action::skip, "W", std::nullopt},     // skip acts only in playback
             Case{Action::pause, "S", Action::skip},
             Case{Action::replay, "S", Action::move_down},
             Case{Action::log, "F4", Action::where_am_i},
             Case{Action::help, "R", Action::replay},
             Case{Action::settings, "F1", Action::help},
             Case{Action::settings, "Escape", Action::back},
             Case{Action::settings, "Space", std::nullopt}, // pause acts only in playback
             Case{Action::say_again, "F5", Action::settings},
             Case{Action::next_signal, "Shift+Tab", Action::previous_signal},
             Case{Action::move_left, "Shift+A", std::nullopt}, // Shift+A is not A
             Case{Action::reload_story, "F1", Action::help},
             Case{Action::reload_story, "S", Action::move_down}, // it acts everywhere
             Case{Action::move_up, "F6", Action::reload_story},
             Case{Action::reload_story, "F7", std::nullopt},
         }) {
        // Fresh defaults for each case, so an accepted bind cannot block or enable a later one.
        KeyBindings bindings = KeyBindings::defaults();
        // For example, "move_up to S", added to each failure message.
        const std::string what = std::string(action_name(c.action)) + " to " + c.key;
        EXPECT_EQ(bindings.bind(c.action, chord(c.key)), c.in_the_way) << what;
        if (c.in_the_way) {
            // A refused bind must not change anything.
            EXPECT_EQ(bindings, KeyBindings::defaults()) << what << " changed nothing";
        } else {
            // The action now shows the one new key alone.
            EXPECT_EQ(bindings.key_names(c.action), chord_name(chord(c.key))) << what;
        }
    }
}

// A press stands for every action bound to its keycode. Ctrl and other modifiers are ignored.
// Either Shift picks the Shift chord when one is bound, so Shift+Tab gives previous_signal.
// Otherwise the press falls back to the plain key, so Shift+W still moves up.
TEST(KeyBindingsPress, AKeyStandsForItsActionsWhateverModifiersAreHeldButShift) {
    struct Case {
        const char *what;
        SDL_Keycode key;
        Uint16 modifiers;
        std::vector<Action> actions;
    };
    for (const Case &c : {
             // S is bound to both move_down and skip by default, so one press stands for both.
             Case{"S moves down and skips", SDLK_s, KMOD_NONE, {Action::move_down, Action::skip}},
             Case{"Tab", SDLK_TAB, KMOD_NONE, {Action::next_signal}},
             Case{"Shift+Tab", SDLK_TAB, KMOD_LSHIFT, {Action::previous_signal}},
             Case{"right Shift and Ctrl with Tab",
                  SDLK_TAB,
                  KMOD_RSHIFT | KMOD_LCTRL,
                  {Action::previous_signal}},
             Case{"Ctrl+W is W", SDLK_w, KMOD_LCTRL, {Action::move_up}},
             Case{"Shift+W is W, as nothing needs Shift+W", SDLK_w, KMOD_LSHIFT, {Action::move_up}},
             Case{"Enter", SDLK_RETURN, KMOD_NONE, {Action::intercept}},
             Case{"F5 opens the settings", SDLK_F5, KMOD_NONE, {Action::settings}},
             Case{"an unbound key", SDLK_q, KMOD_NONE, {}},
         }) {
        // The SDL_Keysym fields are scancode, keycode, modifiers and an unused field. The scancode
        // is unknown, so the expected actions come from the keycode and modifiers alone.
        const Press press =
            KeyBindings::defaults().press({SDL_SCANCODE_UNKNOWN, c.key, c.modifiers, 0});
        std::vector<Action> actions;
        // Each Action value is asked in index order, so the collected list comes out in enum
        // order, the order the cases list.
        for (size_t each = 0; each < ACTION_COUNT; ++each)
            if (press.is(static_cast<Action>(each)))
                actions.push_back(static_cast<Action>(each));
        EXPECT_EQ(actions, c.actions) << c.what;
        // The press also keeps the keycode it came from.
        EXPECT_EQ(press.key, c.key) << c.what;
    }
}

// E is bound to intercept by default, yet a letter press does not confirm, while Enter does. A
// press made from the intercept action alone, through press_of, confirms too.
TEST(KeyBindingsPress, LettersNeverConfirm) {
    KeyBindings bindings = KeyBindings::defaults();
    EXPECT_TRUE(bindings.press({SDL_SCANCODE_UNKNOWN, SDLK_RETURN, 0, 0}).confirms());
    const Press e = bindings.press({SDL_SCANCODE_UNKNOWN, SDLK_e, 0, 0});
    EXPECT_TRUE(e.is(Action::intercept));
    EXPECT_FALSE(e.confirms());
    EXPECT_TRUE(press_of(Action::intercept).confirms()) << "a controller's A confirms";
}

// Enter keeps confirming after intercept moves to another key, as long as no other action takes
// Enter. Once the log takes Enter, an Enter press is the log and confirms nothing.
TEST(KeyBindingsPress, EnterConfirmsWhileNoOtherActionHasIt) {
    KeyBindings letter_only = KeyBindings::defaults();
    ASSERT_FALSE(letter_only.bind(Action::intercept, {SDLK_i, false}));
    EXPECT_TRUE(letter_only.press({SDL_SCANCODE_UNKNOWN, SDLK_RETURN, 0, 0}).confirms())
        << "intercept on I alone still leaves Enter to answer menus and questions";
    EXPECT_FALSE(letter_only.press({SDL_SCANCODE_UNKNOWN, SDLK_i, 0, 0}).confirms());

    // A copy, so the second half starts from the bindings with intercept on I.
    KeyBindings enter_opens_log = letter_only;
    // Enter is free once intercept has moved to I, so the log may take it.
    ASSERT_FALSE(enter_opens_log.bind(Action::log, {SDLK_RETURN, false}));
    const Press enter = enter_opens_log.press({SDL_SCANCODE_UNKNOWN, SDLK_RETURN, 0, 0});
    EXPECT_TRUE(enter.is(Action::log));
    EXPECT_FALSE(enter.confirms()) << "the player gave Enter to the log";
}

} // namespace
} // namespace zanto
