#include "game/help.h"

#include "canvas/canvas.h"
#include "game/zanto_game.h"

#include <array>

namespace zanto {

const char *const HELP_SPEECH =
    "Keyboard controls. W A S D or arrow keys: move the receiver through the Aether. Tab or "
    "Shift plus Tab: jump to the next or previous signal. Enter or E: intercept, select, or "
    "confirm. Escape: cancel or go back. N opens notes. L opens achievements. Space: pause or "
    "resume transmission audio. R replays transmission audio. S skips transmission audio. F2 "
    "toggles voice and positional accessibility audio. F11 toggles full screen. Press F1, "
    "Enter, or Escape to close help. While this help screen is open, press R to read these "
    "controls again.";

namespace {

struct HelpRow {
    const char *key;
    const char *action;
};

constexpr std::array<HelpRow, 9> HELP_ROWS = {{
    {"WASD / ARROWS", "Move the receiver through the Aether"},
    {"TAB / SHIFT+TAB", "Jump to next / previous signal"},
    {"ENTER or E", "Intercept, select, or confirm"},
    {"ESC", "Cancel or go back"},
    {"N / L", "Open notes / achievements"},
    {"SPACE", "Pause or resume transmission audio"},
    {"R / S", "Replay / skip transmission audio"},
    {"F2", "Toggle voice and positional accessibility audio"},
    {"F11", "Toggle fullscreen"},
}};

class HelpScreen : public Screen {
public:
    void enter(ZantoGame &game, Arrival arrival) override {
        game.access->speak({game.screen(arrival.from).help_clip()});
        game.pending_screen_reader_announcement = HELP_SPEECH;
    }

    void leave(ZantoGame &game, ScreenState) override {
        game.pending_screen_reader_announcement.clear();
    }

    void key(ZantoGame &game, const SDL_Keysym &key) override {
        if (key.sym == SDLK_ESCAPE || key.sym == SDLK_RETURN)
            game.close_over();
        else if (key.sym == SDLK_r)
            game.screen_reader->speak(HELP_SPEECH);
    }

    void draw(const ZantoGame &, Canvas &canvas) const override {
        canvas.background();
        canvas.draw_header("KEYBOARD CONTROLS");
        for (size_t row = 0; row < HELP_ROWS.size(); ++row) {
            const int y = 112 + 43 * static_cast<int>(row);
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
