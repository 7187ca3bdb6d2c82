// The blocked screen: a hijack lists connections but the story's choices so far made none of
// them eligible. That story cannot go on; the player can only return to the main menu.
#include "canvas/canvas.h"
#include "game/zanto_game.h"

namespace zanto {

void ZantoGame::handle_blocked_key(SDL_Keycode key) {
    if (key == SDLK_ESCAPE)
        enter_menu();
}

void ZantoGame::draw_blocked() {
    canvas->background("Zanto_UI_BG_red");
    canvas->draw_header("NO VALID CONNECTION");
    canvas->text("This rare decision history reaches an original ZANTO", {512, 235}, canvas->font(),
                 PALE, true);
    canvas->text("switchboard state with no eligible destination.", {512, 272}, canvas->font(),
                 PALE, true);
    canvas->text("The story cannot advance from this state.", {512, 340}, canvas->font(), RED,
                 true);
    canvas->text("Esc returns to the main menu", {512, 490}, canvas->small(), PALE, true);
}

} // namespace zanto
