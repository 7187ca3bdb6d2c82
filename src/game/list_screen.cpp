#include "game/list_screen.h"

#include "game/zanto_game.h"

namespace zanto {

void ListScreen::key(ZantoGame &game, const SDL_Keysym &key) {
    switch (key.sym) {
    case SDLK_ESCAPE:
    case SDLK_n:
    case SDLK_l:
        game.go_to(ScreenState::aether, Announce::no);
        return;
    case SDLK_DOWN:
    case SDLK_s:
    case SDLK_PAGEDOWN:
        scroll_down(game);
        return;
    case SDLK_UP:
    case SDLK_w:
    case SDLK_PAGEUP:
        scroll_up(game);
        return;
    case SDLK_r:
        repeat(game);
        return;
    default:
        return;
    }
}

} // namespace zanto
