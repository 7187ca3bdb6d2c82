// The keyboard help, reachable from every screen with F1 and from the main menu.
#include "canvas/canvas.h"
#include "game/zanto_game.h"

#include <array>
#include <utility>

namespace zanto {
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

// The clip that names the help of the screen it was opened from.
const char *help_clip(ScreenState from) {
    if (from == ScreenState::aether)
        return "aetherhelp";
    if (from == ScreenState::connections || from == ScreenState::connection_confirm)
        return "switchboardhelp";
    if (from == ScreenState::playback)
        return "playbackhelp";
    return "help-controls";
}

// The clip that names the screen help returns to, where it has one.
const char *mode_clip(ScreenState to) {
    if (to == ScreenState::aether)
        return "aethermode";
    if (to == ScreenState::connections)
        return "switchboardmode";
    if (to == ScreenState::playback)
        return "playbackcontrols";
    if (to == ScreenState::menu)
        return "mainmenu";
    return nullptr;
}

} // namespace

void ZantoGame::open_help() {
    help_return_state = state;
    state = ScreenState::help;
    access->speak({help_clip(help_return_state)});
    pending_screen_reader_announcement = HELP_SPEECH;
}

void ZantoGame::close_help() {
    pending_screen_reader_announcement.clear();
    state = help_return_state;
    if (const char *clip = mode_clip(state))
        access->speak({clip});
}

void ZantoGame::handle_help_key(SDL_Keycode key) {
    if (key == SDLK_ESCAPE || key == SDLK_RETURN)
        close_help();
    else if (key == SDLK_r)
        screen_reader->speak(HELP_SPEECH);
}

void ZantoGame::draw_help() {
    canvas->background();
    canvas->draw_header("KEYBOARD CONTROLS");
    for (size_t row = 0; row < HELP_ROWS.size(); ++row) {
        const int y = 112 + 43 * static_cast<int>(row);
        canvas->text(HELP_ROWS[row].key, {90, y}, canvas->small(), CYAN);
        canvas->text(HELP_ROWS[row].action, {330, y}, canvas->small(), PALE);
    }
    canvas->text("F1 / Enter / Esc to close", {512, 535}, canvas->small(), PALE, true);
}

} // namespace zanto
