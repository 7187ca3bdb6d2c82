#include "game/help.h"

#include "canvas/canvas.h"
#include "game/zanto_game.h"

#include <array>

namespace zanto {

const char *const HELP_SPEECH =
    "Keyboard controls. W A S D or arrow keys: move the receiver through the Aether. Tab or "
    "Shift plus Tab: jump to the next or previous signal. Enter or E: intercept, select, or "
    "confirm. On a yes or no question, Y or Enter on YES answers yes, N, Escape or Enter on NO "
    "answers no, and the arrow keys or Tab move between YES and NO; E does nothing there, so a "
    "double press cannot accept a call by accident. Escape: cancel or go back. N opens notes. L "
    "opens achievements. Space: pause or resume transmission audio. R replays transmission "
    "audio. S skips transmission audio. F3 says again the last thing the game said. F4 tells "
    "where you are. F2 toggles voice and positional accessibility audio. F5, in the Aether, opens "
    "the settings, also found on the main menu. F11 toggles full screen. The tones, in the Aether: "
    "the first tone grows louder as the receiver comes closer "
    "to the nearest signal from left or right, and is heard more on the side where the signal "
    "lies; the second tone grows louder as the receiver comes closer to it from above or below. "
    "A chirp sounds when the receiver comes into line with the signal across or up and down, "
    "and again while it sits on the signal; there its name is spoken, and Enter intercepts it. "
    "Press F1, Enter, or Escape to close help. While this help screen is open, press R to read "
    "these controls again.";

namespace {

struct HelpRow {
    const char *key;
    const char *action;
};

constexpr auto HELP_ROWS = std::to_array<HelpRow>({
    {"WASD / ARROWS", "Move the receiver through the Aether"},
    {"TAB / SHIFT+TAB", "Jump to next / previous signal"},
    {"ENTER or E", "Intercept, select, or confirm"},
    {"Y / N", "Answer yes / no (E does nothing on a question)"},
    {"ESC", "Cancel or go back"},
    {"N / L", "Open notes / achievements"},
    {"SPACE", "Pause or resume transmission audio"},
    {"R / S", "Replay / skip transmission audio"},
    {"F3 / F4", "Say again / where am I"},
    {"F2", "Toggle voice and positional accessibility audio"},
    {"F5", "Settings: volumes, speech, captions, contrast (from the Aether)"},
    {"F11", "Toggle fullscreen"},
    {"TONES", "Louder: closer across / up-down   \u2022   chirp: in line or on a signal"},
});

class HelpScreen : public Screen {
public:
    void enter(ZantoGame &game, Arrival arrival) override {
        game.say({game.screen(arrival.from).help_clip()});
        game.pending_screen_reader_announcement = HELP_SPEECH;
    }

    void leave(ZantoGame &game, ScreenState) override {
        game.pending_screen_reader_announcement.clear();
    }

    void key(ZantoGame &game, const SDL_Keysym &key) override {
        if (key.sym == SDLK_ESCAPE || key.sym == SDLK_RETURN)
            game.close_over();
        else if (key.sym == SDLK_r)
            game.say_text(HELP_SPEECH);
    }

    void draw(const ZantoGame &, Canvas &canvas) const override {
        canvas.background();
        canvas.draw_header("KEYBOARD CONTROLS");
        for (size_t row = 0; row < HELP_ROWS.size(); ++row) {
            const int y = 104 + 32 * static_cast<int>(row);
            canvas.text(HELP_ROWS[row].key, {90, y}, canvas.small(), CYAN);
            canvas.text(HELP_ROWS[row].action, {330, y}, canvas.small(), PALE);
        }
        canvas.text("F1 / Enter / Esc to close", {512, 535}, canvas.small(), PALE, true);
    }

    std::string describe(const ZantoGame &) const override { return HELP_SPEECH; }
};

} // namespace

std::unique_ptr<Screen> make_help_screen() {
    return std::make_unique<HelpScreen>();
}

} // namespace zanto
