/*
 * Builds the keyboard help from the current key bindings, both as one spoken text and as a table
 * of rows drawn on screen, and supplies the screen that shows it. Each key name goes through
 * KeyBindings::hint, so a row or sentence keeps the game's usual wording while those actions keep
 * their default keys and names the bound keys once any of them is rebound. The screen says the
 * help clip of the screen it opened over and queues the full text for the screen reader on entry.
 * It clears that text on leaving. While open, it answers K, closing keys and replay.
 */
#include "game/help.h"

#include "canvas/canvas.h"
#include "game/zanto_game.h"

#include <array>
#include <vector>

namespace zanto {

// Joins fixed words with one hint per action, so the default bindings read "Tab", while
// next_signal rebound to Q reads "Q" there. Y, N, E on a question and K are fixed words, not
// looked up, because the question prompt and this screen's K test raw keys.
std::string help_speech(const KeyBindings &keys) {
    // Wraps a single action into the one-element list that hint takes.
    const auto key = [&keys](Action action, std::string_view usual) {
        return keys.hint({action}, usual);
    };
    return "Keyboard controls. " +
           keys.hint({Action::move_up, Action::move_left, Action::move_down, Action::move_right},
                     "W A S D or arrow keys") +
           ": move the receiver through the Aether. " + key(Action::next_signal, "Tab") + " or " +
           key(Action::previous_signal, "Shift plus Tab") +
           ": jump to the next or previous signal. " + key(Action::intercept, "Enter or E") +
           ": intercept, select, or confirm. On a yes or no question, Y or " +
           key(Action::intercept, "Enter") + " on YES answers yes, N, " +
           key(Action::back, "Escape") + " or " + key(Action::intercept, "Enter") +
           " on NO answers no, and the arrow keys or Tab move between YES and NO; E does nothing "
           "there, so a double press cannot accept a call by accident. " +
           key(Action::back, "Escape") + ": cancel or go back. " + key(Action::log, "N") +
           " opens notes. " + key(Action::achievements, "L") + " opens achievements. " +
           key(Action::pause, "Space") + ": pause or resume transmission audio. " +
           key(Action::replay, "R") + " replays transmission audio. " + key(Action::skip, "S") +
           " skips transmission audio. " + key(Action::say_again, "F3") +
           " says again the last thing the game said. " + key(Action::where_am_i, "F4") +
           " tells where you are. " + key(Action::access_audio, "F2") +
           " toggles voice and positional accessibility audio. " + key(Action::settings, "F5") +
           ", in the Aether, opens the settings, also found on the main menu. " +
           key(Action::reload_story, "F6") + " reads the story's files again. " +
           key(Action::fullscreen, "F11") +
           " toggles full screen. The tones, in the Aether: the first tone grows louder as the "
           "receiver comes closer to the nearest signal from left or right, and is heard more on "
           "the side where the signal lies; the second tone grows louder as the receiver comes "
           "closer to it from above or below. A chirp sounds when the receiver comes into line "
           "with the signal across or up and down, and again while it sits on the signal; there "
           "its name is spoken, and " +
           key(Action::intercept, "Enter") + " intercepts it. Press " + key(Action::help, "F1") +
           ", " + key(Action::intercept, "Enter") + ", or " + key(Action::back, "Escape") +
           " to close help. While this help screen is open, press " + key(Action::replay, "R") +
           " to read these controls again, or K to change the keys.";
}

namespace {

// Every row stands clear of the footer, with larger small text too.
constexpr int ROWS_TOP = 100;
// Fourteen rows from ROWS_TOP at this pitch put the last at 100 + 13 × 30 = 490, above the footer
// drawn at 535.
constexpr int ROW_PITCH = 30;

// A row with an empty actions list always shows usual, because hint treats an empty list as all
// defaults.
struct HelpRow {
    std::vector<Action> actions; // the actions whose keys the row names; none for fixed keys
    const char *usual;           // how the row names the game's own keys
    const char *what;            // what they do
};

// Built once on the first call and returned by reference, so each frame's draw reuses the same
// rows.
const std::array<HelpRow, 14> &help_rows() {
    static const std::array<HelpRow, 14> rows{{
        {{Action::move_up, Action::move_left, Action::move_down, Action::move_right},
         "WASD / ARROWS",
         "Move the receiver through the Aether"},
        {{Action::next_signal, Action::previous_signal},
         "TAB / SHIFT+TAB",
         "Jump to next / previous signal"},
        {{Action::intercept}, "ENTER or E", "Intercept, select, or confirm"},
        {{}, "Y / N", "Answer yes / no (E does nothing on a question)"},
        {{Action::back}, "ESC", "Cancel or go back"},
        {{Action::log, Action::achievements}, "N / L", "Open notes / achievements"},
        {{Action::pause}, "SPACE", "Pause or resume transmission audio"},
        {{Action::replay, Action::skip}, "R / S", "Replay / skip transmission audio"},
        {{Action::say_again, Action::where_am_i}, "F3 / F4", "Say again / where am I"},
        {{Action::access_audio}, "F2", "Toggle voice and positional accessibility audio"},
        {{Action::settings, Action::reload_story},
         "F5 / F6",
         "Settings (from the Aether) / read the story's files again"},
        {{Action::fullscreen}, "F11", "Toggle fullscreen"},
        {{}, "K (ON THIS SCREEN)", "Key bindings: change the keys"},
        {{}, "TONES", "Louder: closer across / up-down   \u2022   chirp: in line or on a signal"},
    }};
    return rows;
}

// The key bindings open over help and come back to it; in help opened over them, K goes back.
void open_key_bindings(ZantoGame &game) {
    // Without this test, K in help opened over the key bindings would stack a second bindings
    // screen instead of returning to the first.
    if (game.screen_beneath() == ScreenState::key_bindings)
        game.close_over();
    else
        game.open_over(ScreenState::key_bindings);
}

class HelpScreen : public Screen {
public:
    // The clip comes from the screen named in arrival.from, so the spoken part matches where help
    // was opened; the full text waits in pending_screen_reader_announcement.
    void enter(ZantoGame &game, Arrival arrival) override {
        game.say({game.screen(arrival.from).help_clip()});
        game.pending_screen_reader_announcement = help_speech(game.key_bindings());
    }

    // Back from the key bindings: the clip that named this help.
    void resume(ZantoGame &game) override {
        // With no screen beneath, nothing is said.
        if (const std::optional<ScreenState> beneath = game.screen_beneath())
            game.say({game.screen(*beneath).help_clip()});
    }

    // Cleared so the help text is not announced after the screen has closed.
    void leave(ZantoGame &game, ScreenState) override {
        game.pending_screen_reader_announcement.clear();
    }

    // K opens the key bindings, whatever the keys are bound to.
    void key(ZantoGame &game, const Press &press) override {
        // K is tested first and by raw keycode, so even if K is bound to back or intercept, it
        // opens the key bindings rather than closing help.
        if (press.key == SDLK_k)
            open_key_bindings(game);
        else if (press.is(Action::back) || press.confirms())
            game.close_over();
        else if (press.is(Action::replay))
            game.say_text(help_speech(game.key_bindings()));
    }

    // Key names stand at x 90 and their meanings at x 330 on each row.
    void draw(const ZantoGame &game, Canvas &canvas) const override {
        const KeyBindings &keys = game.key_bindings();
        canvas.background();
        canvas.draw_header("KEYBOARD CONTROLS");
        int y = ROWS_TOP;
        for (const HelpRow &row : help_rows()) {
            canvas.text(keys.hint(row.actions, row.usual), {90, y}, canvas.small(), CYAN);
            canvas.text(row.what, {330, y}, canvas.small(), PALE);
            y += ROW_PITCH;
        }
        // The confirm part uses confirm_hint, because closing follows press.confirms(), not every
        // key bound to intercept.
        canvas.text(keys.hint({Action::help}, "F1") + " / " + keys.confirm_hint("Enter") + " / " +
                        keys.hint({Action::back}, "Esc") + " to close",
                    {512, 535}, canvas.small(), PALE, true);
    }

    // The same text as the entry announcement, rebuilt so it names the keys bound now.
    std::string describe(const ZantoGame &game) const override {
        return help_speech(game.key_bindings());
    }
};

} // namespace

std::unique_ptr<Screen> make_help_screen() {
    return std::make_unique<HelpScreen>();
}

} // namespace zanto
