// The credits: the end of the story, read aloud by the screen reader.
#include "canvas/canvas.h"
#include "game/zanto_game.h"

namespace zanto {

const char *const CREDITS_SPEECH =
    "Transmission complete. You reached the end of ZANTO. ZANTO was made by the Skelda Port "
    "radio crew in 2026. This desktop edition plays by ear or by eye, with voice prompts, "
    "positional tones and your screen reader. Press Enter or Escape to return to the main "
    "menu. Press R to read the credits again.";

void ZantoGame::enter_credits() {
    state = ScreenState::credits;
    access->stop_voice();
    access->stop_guides();
    access->stop_environment();
    pending_screen_reader_announcement.clear();
    screen_reader->speak(CREDITS_SPEECH);
}

void ZantoGame::handle_credits_key(SDL_Keycode key) {
    if (key == SDLK_ESCAPE || key == SDLK_RETURN)
        enter_menu();
    else if (key == SDLK_r)
        screen_reader->speak(CREDITS_SPEECH);
}

void ZantoGame::draw_credits() {
    canvas->background("Zanto_UI_MainMenu_BG");
    canvas->text("TRANSMISSION COMPLETE", {512, 145}, canvas->heading(), CYAN, true);
    canvas->text("You reached the end of ZANTO.", {512, 235}, canvas->font(), PALE, true);
    canvas->text("Made by the Skelda Port radio crew, 2026", {512, 330}, canvas->small(), PALE,
                 true);
    canvas->text("Desktop edition: play by ear or by eye", {512, 365}, canvas->small(), PALE, true);
    canvas->text("Enter / Esc return to menu", {512, 495}, canvas->small(), PALE, true);
}

} // namespace zanto
