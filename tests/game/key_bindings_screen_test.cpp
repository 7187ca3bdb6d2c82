// The key bindings screen as a player by ear uses it: rows spoken as they are chosen, a key bound
// by pressing it and then used to steer, conflicts refused with the reason, the defaults
// restored, and the whole page read on asking where one is.
#include "files/settings_file.h"
#include "support/game_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zanto {
namespace {

using testing::GameFixture;
using ::testing::HasSubstr;

// A row's place as it is spoken: ", 2 of 20." for the second of twenty, a row per action and
// one to restore the defaults.
std::string row_place(size_t row) {
    // There are ACTION_COUNT + 1 rows: one per action, plus the restore-defaults row.
    return ", " + std::to_string(row) + " of " + std::to_string(ACTION_COUNT + 1) + ".";
}

// A game on the key bindings, opened from help over the main menu.
struct BindingsGame {
    // F1 opens help over the main menu, and K from help opens the key bindings.
    BindingsGame() {
        fixture.press(SDLK_F1);
        fixture.press(SDLK_k);
    }
    ZantoGame &game() { return fixture.game(); }
    std::string last_said() { return fixture.speech().texts().back(); }
    // Chooses the row of an action with Down from the first row.
    void choose(Action action) {
        // This assumes the first row is selected and that each Action's value is its row index
        // from zero. Calling it after another choose would go further down.
        for (size_t row = 0; row < static_cast<size_t>(action); ++row)
            fixture.press(SDLK_DOWN);
    }
    // Binds the key to the chosen row's action.
    void bind(SDL_Keycode key, Uint16 modifiers = KMOD_NONE) {
        // Enter starts the wait for a key. The next press, with its modifiers, becomes the
        // binding, so Shift+Tab differs from Tab.
        fixture.press(SDLK_RETURN);
        fixture.press(key, false, modifiers);
    }

    GameFixture fixture;
};

TEST(KeyBindingsScreen, EachRowSpeaksItsActionAndKeys) {
    BindingsGame play;
    ZantoGame &game = play.game();
    ASSERT_EQ(game.state(), ScreenState::key_bindings);
    EXPECT_EQ(play.last_said(), "Key bindings. Up and Down choose an action, Enter binds a new "
                                "key to it, Escape goes back. Move up: Up, W" +
                                    row_place(1));
    play.fixture.press(SDLK_DOWN);
    EXPECT_EQ(play.last_said(), "Move down: Down, S" + row_place(2));
    // W, which is bound to move up, also moves the selection up to row 1, so the Up that follows
    // wraps to the last row.
    play.fixture.press(SDLK_w);
    play.fixture.press(SDLK_UP);
    EXPECT_EQ(play.last_said(), "Restore defaults" + row_place(ACTION_COUNT + 1))
        << "the rows wrap around";
    play.fixture.press(SDLK_DOWN);
    EXPECT_EQ(play.last_said(), "Move up: Up, W" + row_place(1)) << "both ways";
    play.choose(Action::settings);
    EXPECT_EQ(play.last_said(),
              "Settings: F5" + row_place(static_cast<size_t>(Action::settings) + 1));
    // Steps down from the settings row to the reload-the-story row.
    for (size_t row = static_cast<size_t>(Action::settings);
         row < static_cast<size_t>(Action::reload_story); ++row)
        play.fixture.press(SDLK_DOWN);
    EXPECT_EQ(play.last_said(),
              "Reload the story: F6" + row_place(static_cast<size_t>(Action::reload_story) + 1));
}

TEST(KeyBindingsScreen, AReboundKeySteersTheReceiverInsteadOfTheOldOne) {
    BindingsGame play;
    ZantoGame &game = play.game();
    play.bind(SDLK_i);
    EXPECT_EQ(play.last_said(), "Move up: I");
    EXPECT_EQ(game.key_bindings().key_names(Action::move_up), "I");
    const Json kept = read_settings_file(play.fixture.settings_file()).settings.keys;
    EXPECT_EQ(kept["move_up"], Json::array({"I"})) << "kept for the next start";
    // Escape returns to help. The second Escape reaches the main menu, where Enter starts the
    // story.
    play.fixture.press(SDLK_ESCAPE);
    ASSERT_EQ(game.state(), ScreenState::help) << "back to the help it was opened from";
    play.fixture.press(SDLK_ESCAPE);
    play.fixture.press(SDLK_RETURN);
    ASSERT_EQ(game.state(), ScreenState::aether);
    // The receiver is put at a known point so the movement can be measured. The expected step
    // assumes a frame of 0.016 seconds.
    game.player = {512.0, 288.0};
    play.fixture.hold(SDL_SCANCODE_W);
    play.fixture.frame();
    EXPECT_EQ(game.player.y, 288.0) << "W no longer moves up";
    play.fixture.release(SDL_SCANCODE_W);
    play.fixture.hold(SDL_SCANCODE_I);
    play.fixture.frame();
    EXPECT_NEAR(game.player.y, 288.0 - RECEIVER_SPEED * 0.016, 1e-9);
    EXPECT_EQ(game.player.x, 512.0);
}

TEST(KeyBindingsScreen, AKeyInUseIsRefusedWithTheSpokenReason) {
    struct Case {
        Action action;
        SDL_Keycode key;
        Uint16 modifiers;
        const char *reason;
    };
    // Each refusal names the key, the action already using it, and the keys the chosen action
    // keeps. Every case starts from a fresh game, so no refusal carries over into the next.
    for (const Case &c : {
             Case{Action::move_up, SDLK_s, KMOD_NONE,
                  "S is already used by Move down. Move up keeps Up, W."},
             Case{Action::log, SDLK_F1, KMOD_NONE, "F1 is already used by Help. Log keeps N."},
             Case{Action::next_signal, SDLK_TAB, KMOD_LSHIFT,
                  "Shift+Tab is already used by Previous signal. Next signal keeps Tab."},
         }) {
        BindingsGame play;
        play.choose(c.action);
        play.bind(c.key, c.modifiers);
        EXPECT_EQ(play.game().status, c.reason);
        EXPECT_EQ(play.last_said(), c.reason);
        EXPECT_EQ(play.game().key_bindings(), KeyBindings::defaults());
        // F1 is taken as the candidate key and refused; it does not open help.
        EXPECT_EQ(play.game().state(), ScreenState::key_bindings) << "F1 was taken as the key";
        EXPECT_FALSE(play.game().awaiting_key);
    }
}

TEST(KeyBindingsScreen, EscapeCancelsAndModifiersAloneAreWaitedPast) {
    BindingsGame play;
    ZantoGame &game = play.game();
    play.fixture.press(SDLK_RETURN);
    EXPECT_EQ(play.last_said(), "Press the new key for Move up, or Escape to cancel.");
    // Left Shift alone does not end the wait. Escape then cancels instead of being bound, and the
    // defaults stay.
    play.fixture.press(SDLK_LSHIFT);
    EXPECT_TRUE(game.awaiting_key);
    play.fixture.press(SDLK_ESCAPE);
    EXPECT_EQ(play.last_said(), "Cancelled. Move up: Up, W.");
    EXPECT_EQ(game.state(), ScreenState::key_bindings);
    EXPECT_EQ(game.key_bindings(), KeyBindings::defaults());
}

TEST(KeyBindingsScreen, RestoreDefaultsBringsBackEveryKey) {
    BindingsGame play;
    ZantoGame &game = play.game();
    play.bind(SDLK_i);
    play.choose(Action::skip);
    play.bind(SDLK_k);
    ASSERT_EQ(game.key_bindings().key_names(Action::skip), "K");
    // Steps down from the skip row to the restore row, which sits at index ACTION_COUNT.
    for (size_t row = static_cast<size_t>(Action::skip); row < ACTION_COUNT; ++row)
        play.fixture.press(SDLK_DOWN);
    EXPECT_EQ(play.last_said(), "Restore defaults" + row_place(ACTION_COUNT + 1));
    play.fixture.press(SDLK_RETURN);
    EXPECT_EQ(play.last_said(), "Default keys restored.");
    EXPECT_EQ(game.key_bindings(), KeyBindings::defaults());
}

TEST(KeyBindingsScreen, TheArrowsEnterAndEscapeWorkHereWhateverTheyAreBoundTo) {
    BindingsGame play;
    ZantoGame &game = play.game();
    play.bind(SDLK_i);
    play.fixture.press(SDLK_DOWN);
    play.bind(SDLK_k);
    for (int row = 1; row < 6; ++row)
        play.fixture.press(SDLK_DOWN);
    play.bind(SDLK_j);
    play.fixture.press(SDLK_DOWN);
    play.bind(SDLK_BACKSPACE);
    ASSERT_EQ(game.key_bindings().key_names(Action::back), "Backspace");
    play.fixture.press(SDLK_UP);
    EXPECT_EQ(play.last_said(), "Intercept or confirm: J" + row_place(7));
    play.fixture.press(SDLK_RETURN);
    EXPECT_TRUE(game.awaiting_key);
    play.fixture.press(SDLK_ESCAPE);
    play.fixture.press(SDLK_ESCAPE);
    EXPECT_EQ(game.state(), ScreenState::help);
}

TEST(KeyBindingsScreen, WhereAmIReadsTheWholePage) {
    BindingsGame play;
    play.fixture.press(SDLK_DOWN);
    // The page is read with the selected row named last.
    play.fixture.press(SDLK_F4);
    const std::string page = play.last_said();
    for (const char *row :
         {"Key bindings. Up and Down choose", " Move up: Up, W.", " Previous signal: Shift+Tab.",
          " Intercept or confirm: Return, E.", " Skip: S.", " Where am I: F4.",
          " Full screen: F11.", " Restore defaults.", " Selected: Move down: Down, S."})
        EXPECT_THAT(page, HasSubstr(row));
    play.fixture.press(SDLK_RETURN);
    // F4 belongs to Where am I, so it is refused as a new key. The refusal ends the wait, and the
    // next F4 reads the page again.
    play.fixture.press(SDLK_F4);
    EXPECT_EQ(play.game().key_bindings(), KeyBindings::defaults()) << "F4 was refused";
    play.fixture.press(SDLK_F4);
    EXPECT_THAT(play.last_said(), HasSubstr(" Move down: Down, S. Move left:"));
}

TEST(Questions, LettersStillOnlyAnswerYesAndNo) {
    GameFixture fixture;
    ZantoGame &game = fixture.game();
    fixture.press(SDLK_RETURN);
    fixture.press(SDLK_TAB);
    fixture.press(SDLK_RETURN);
    ASSERT_EQ(game.state(), ScreenState::intercept_confirm);
    // E, W and S are bound by default, yet on a question letters other than Y and N do nothing.
    // The selection stays on the first choice until N answers no.
    for (const SDL_Keycode letter : {SDLK_e, SDLK_w, SDLK_s, SDLK_a, SDLK_d, SDLK_l, SDLK_r})
        fixture.press(letter);
    EXPECT_EQ(game.state(), ScreenState::intercept_confirm);
    EXPECT_EQ(game.confirm_index, 0);
    fixture.press(SDLK_n);
    EXPECT_EQ(game.state(), ScreenState::aether);
}

} // namespace
} // namespace zanto
