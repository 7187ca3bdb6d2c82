#include "game/yes_no_prompt.h"

#include "canvas/canvas.h"
#include "game/zanto_game.h"

namespace zanto {
namespace {

void toggle_confirm(ZantoGame &game) {
    game.confirm_index = 1 - game.confirm_index;
    game.access->play_sfx("bwomp1");
    game.say({game.confirm_index == 0 ? "yes" : "no"});
}

} // namespace

void YesNoPrompt::key(ZantoGame &game, const SDL_Keysym &key) {
    switch (key.sym) {
    case SDLK_LEFT:
    case SDLK_RIGHT:
    case SDLK_UP:
    case SDLK_DOWN:
    case SDLK_TAB:
        toggle_confirm(game);
        return;
    case SDLK_RETURN:
        if (game.confirm_index == 0)
            yes(game);
        else
            no(game);
        return;
    case SDLK_y:
        yes(game);
        return;
    case SDLK_ESCAPE:
    case SDLK_n:
        no(game);
        return;
    default:
        return;
    }
}

void YesNoPrompt::draw_answers(const ZantoGame &game, Canvas &canvas, int top, int footer_y) {
    canvas.draw_yes_no_menu(top, static_cast<int>(game.confirm_index));
    canvas.text("Arrows / Tab select   \u2022   Enter confirm   \u2022   Y/N shortcuts",
                {512, footer_y}, canvas.small(), PALE, true);
}

std::string YesNoPrompt::describe_answers(const ZantoGame &game) {
    return std::string(game.confirm_index == 0 ? "YES" : "NO") +
           " selected. Enter answers with it, Y answers yes, N or Escape answer no.";
}

} // namespace zanto
