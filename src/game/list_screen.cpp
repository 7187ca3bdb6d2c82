#include "game/list_screen.h"

#include "game/zanto_game.h"

namespace zanto {

// Page Down and Page Up scroll too, whatever the keys are bound to.
void ListScreen::key(ZantoGame &game, const Press &press) {
    if (press.is(Action::back) || press.is(Action::log) || press.is(Action::achievements))
        game.go_to(ScreenState::aether, Announce::no);
    else if (press.is(Action::move_down) || press.key == SDLK_PAGEDOWN)
        scroll_down(game);
    else if (press.is(Action::move_up) || press.key == SDLK_PAGEUP)
        scroll_up(game);
    else if (press.is(Action::replay))
        repeat(game);
}

} // namespace zanto
