// The keys both yes/no prompts share: the interception prompt and the connection prompt.
#include "game/zanto_game.h"

namespace zanto {

void ZantoGame::toggle_confirm() {
    confirm_index = 1 - confirm_index;
    access->play_sfx("bwomp1");
    access->speak({confirm_index == 0 ? "yes" : "no"});
}

void ZantoGame::handle_yes_no_key(SDL_Keycode key, void (ZantoGame::*yes)(),
                                  void (ZantoGame::*no)()) {
    switch (key) {
    case SDLK_LEFT:
    case SDLK_RIGHT:
    case SDLK_UP:
    case SDLK_DOWN:
    case SDLK_TAB:
        toggle_confirm();
        return;
    case SDLK_RETURN:
        (this->*(confirm_index == 0 ? yes : no))();
        return;
    case SDLK_y:
        (this->*yes)();
        return;
    case SDLK_ESCAPE:
    case SDLK_n:
        (this->*no)();
        return;
    default:
        return;
    }
}

} // namespace zanto
