// What the screens show and say about keys follows the bindings: a rebound key is named in every
// footer, hint, help line and spoken instruction where the default was, and with the game's own
// keys each line keeps its usual words.
#include "canvas/canvas.h"
#include "support/game_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace zanto {
namespace {

using ::testing::Contains;
using testing::GameFixture;
using ::testing::HasSubstr;
using ::testing::Not;

// A game far from every signal, so that the field shows its hint line rather than a target.
struct HintGame {
    // The player position is set once, before any screen is drawn or described.
    HintGame() { fixture.game().player = {1.0, 1.0}; }

    // The lines of text the screen draws.
    std::vector<std::string> shown(ScreenState screen) {
        ZantoGame &game = fixture.game();
        // Each call switches to the screen before drawing, so a test can ask for screens in any
        // order.
        game.show(screen);
        game.screen(screen).draw(game, *game.canvas);
        return game.canvas->texts();
    }

    // Gives the action that one key, as the key bindings screen does.
    void rebind(Action action, const char *key) {
        // This works on a copy and installs it only if bind accepts, so the new bindings pass the
        // same clash rule. ASSERT inside this helper returns only from the helper, after recording
        // the failure.
        KeyBindings bindings = fixture.game().key_bindings();
        ASSERT_EQ(bindings.bind(action, chord_from_name(key).value()), std::nullopt) << key;
        fixture.game().set_key_bindings(bindings);
    }

    // Each HintGame owns its own fixture, so each one starts from the game's own key bindings.
    GameFixture fixture;
};

// Each case draws one screen and expects a line with the default keys. It then rebinds one action
// and expects the same line with the new key, and the old line gone. With move_up on I, the short
// "WASD / ARROWS" summary no longer fits, so each direction's keys are listed with "or". With
// intercept on I, the confirm question names "Return" instead of "Enter".
TEST(KeyHints, EveryFooterAndHintShowsTheKeyBoundNow) {
    struct Case {
        ScreenState screen;
        Action action;
        const char *key;
        const char *usual;   // a line drawn with the game's own keys
        const char *rebound; // the same line with the action on the key
    };
    for (const Case &c : {
             Case{ScreenState::aether, Action::back, "Backspace",
                  "N notes   \u2022   L achievements   \u2022   F1 help   \u2022   F2 access audio "
                  "ON   \u2022   Esc menu",
                  "N notes   \u2022   L achievements   \u2022   F1 help   \u2022   F2 access audio "
                  "ON   \u2022   Backspace menu"},
             Case{ScreenState::aether, Action::settings, "F7",
                  "F3 say again   \u2022   F4 where am I   \u2022   F5 settings",
                  "F3 say again   \u2022   F4 where am I   \u2022   F7 settings"},
             Case{
                 ScreenState::aether, Action::move_up, "I",
                 "WASD / ARROWS move   \u2022   TAB jump between signals",
                 "I / Left or A / Down or S / Right or D move   \u2022   TAB jump between signals"},
             Case{
                 ScreenState::menu, Action::fullscreen, "F12",
                 "\u2191/\u2193 select  \u2022  Enter confirm  \u2022  F2 access audio ON  \u2022  "
                 "F11 fullscreen",
                 "\u2191/\u2193 select  \u2022  Enter confirm  \u2022  F2 access audio ON  \u2022  "
                 "F12 fullscreen"},
             Case{ScreenState::help, Action::settings, "F7", "F5 / F6", "F7 / F6"},
             Case{ScreenState::help, Action::help, "F9", "F1 / Enter / Esc to close",
                  "F9 / Enter / Esc to close"},
             Case{ScreenState::connections, Action::intercept, "I",
                  "\u2190/\u2192 choose   \u2022   Enter connect   \u2022   Esc return to Aether",
                  "\u2190/\u2192 choose   \u2022   I connect   \u2022   Esc return to Aether"},
             Case{ScreenState::new_game_confirm, Action::intercept, "I",
                  "Arrows / Tab select   \u2022   Enter confirm   \u2022   Y/N shortcuts",
                  "Arrows / Tab select   \u2022   Return confirm   \u2022   Y/N shortcuts"},
             Case{ScreenState::notes, Action::log, "M",
                  "\u2191/\u2193 scroll   \u2022   N or Esc close",
                  "\u2191/\u2193 scroll   \u2022   M or Esc close"},
             Case{ScreenState::achievements, Action::replay, "T",
                  "\u2191/\u2193 select   \u2022   R repeat   \u2022   L or Esc close",
                  "\u2191/\u2193 select   \u2022   T repeat   \u2022   L or Esc close"},
             Case{ScreenState::playback, Action::skip, "K",
                  "SPACE pause   \u2022   R replay   \u2022   S skip",
                  "SPACE pause   \u2022   R replay   \u2022   K skip"},
             Case{ScreenState::settings, Action::move_left, "J",
                  "\u2191/\u2193 choose   \u2022   \u2190/\u2192 change   \u2022   Enter switch   "
                  "\u2022   Esc back",
                  "\u2191/\u2193 choose   \u2022   J / Right or D change   \u2022   Enter switch   "
                  "\u2022   Esc back"},
             Case{ScreenState::blocked, Action::back, "Backspace", "Esc returns to the main menu",
                  "Backspace returns to the main menu"},
             Case{ScreenState::new_game_confirm, Action::next_signal, "Q",
                  "Arrows / Tab select   \u2022   Enter confirm   \u2022   Y/N shortcuts",
                  "Up or W / Down or S / Left or A / Right or D / Q / Shift+Tab select   \u2022   "
                  "Enter confirm   \u2022   Y/N shortcuts"},
             Case{ScreenState::credits, Action::back, "Backspace", "Enter / Esc return to menu",
                  "Enter / Backspace return to menu"},
         }) {
        // A new game for each case, so an earlier case's rebind does not carry over.
        HintGame play;
        const std::string what = std::string(action_name(c.action)) + " on " + c.key;
        // The default line is checked first, so the case proves that the line changes rather than
        // that the new line was always there.
        EXPECT_THAT(play.shown(c.screen), Contains(c.usual)) << what;
        play.rebind(c.action, c.key);
        const std::vector<std::string> shown = play.shown(c.screen);
        EXPECT_THAT(shown, Contains(c.rebound)) << what;
        // The old line must be gone, so a screen that drew both lines would fail.
        EXPECT_THAT(shown, Not(Contains(c.usual))) << what;
    }
}

// describe() gives the text for the screen reader. After a rebind, its instructions must name the
// bound key where the default key was.
TEST(KeyHints, SpokenInstructionsNameTheKeyBoundNow) {
    struct Case {
        ScreenState screen;
        Action action;
        const char *key;
        const char *usual;   // part of what is read with the game's own keys
        const char *rebound; // the same part with the action on the key
    };
    for (const Case &c : {
             Case{ScreenState::help, Action::settings, "F7",
                  " F5, in the Aether, opens the settings",
                  " F7, in the Aether, opens the settings"},
             Case{ScreenState::help, Action::where_am_i, "F8", " F4 tells where you are.",
                  " F8 tells where you are."},
             Case{ScreenState::settings, Action::back, "Backspace", " Escape goes back.",
                  " Backspace goes back."},
             Case{ScreenState::new_game_confirm, Action::intercept, "I",
                  " Enter answers with it, Y answers yes",
                  " Return answers with it, Y answers yes"},
             Case{ScreenState::blocked, Action::back, "Backspace",
                  " Escape returns to the main menu.", " Backspace returns to the main menu."},
             Case{ScreenState::credits, Action::replay, "T", " Press R to read the credits again.",
                  " Press T to read the credits again."},
         }) {
        HintGame play;
        ZantoGame &game = play.fixture.game();
        const std::string what = std::string(action_name(c.action)) + " on " + c.key;
        // The screen is shown once. describe() is called again after the rebind without showing
        // the screen again, so the text has to follow the current bindings.
        game.show(c.screen);
        EXPECT_THAT(game.describe(), HasSubstr(c.usual)) << what;
        play.rebind(c.action, c.key);
        EXPECT_THAT(game.describe(), HasSubstr(c.rebound)) << what;
        EXPECT_THAT(game.describe(), Not(HasSubstr(c.usual))) << what;
    }
}

// With intercept moved to I, the spoken target line and the drawn target label must both name I.
TEST(KeyHints, TheFieldNamesTheKeyThatInterceptsItsTarget) {
    HintGame play;
    ZantoGame &game = play.fixture.game();
    play.rebind(Action::intercept, "I");
    // Space presses NEW GAME here, as the comment notes, because Enter has left intercept.
    play.fixture.press(SDLK_SPACE); // NEW GAME: Enter is no longer bound to intercept
    // The rest needs the field, so a failure to start ends the test.
    ASSERT_EQ(game.state(), ScreenState::aether);
    play.fixture.press(SDLK_TAB); // onto the first signal
    // The description and drawing are checked only after one frame has run.
    play.fixture.frame();
    EXPECT_THAT(game.describe(), HasSubstr(": I intercepts."));
    // Drawn here so that texts() reflects the targeted field. Only the start of the label is
    // compared.
    game.screen(ScreenState::aether).draw(game, *game.canvas);
    const std::vector<std::string> shown = game.canvas->texts();
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const std::string &line) {
        return line.starts_with("I: INTERCEPT ");
    }));
}

} // namespace
} // namespace zanto
