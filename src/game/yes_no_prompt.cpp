/*
 * Key handling and drawing shared by prompts answered yes or no; the game's confirm_index holds
 * the choice, 0 for yes and 1 for no, and each subclass's yes and no decide what an answer does.
 */
#include "game/yes_no_prompt.h"

#include "canvas/canvas.h"
#include "game/zanto_game.h"

namespace zanto {
namespace {

void toggle_confirm(ZantoGame &game) {
    // Flips 0 and 1, so every moving key toggles between the two buttons, whatever its direction.
    game.confirm_index = 1 - game.confirm_index;
    game.access->play_sfx("bwomp1");
    game.say({game.confirm_index == 0 ? "yes" : "no"});
}

bool moves_selection(const Press &press) {
    return press.is(Action::move_left) || press.is(Action::move_right) ||
           press.is(Action::move_up) || press.is(Action::move_down) ||
           press.is(Action::next_signal) || press.is(Action::previous_signal);
}

} // namespace

// Y and N answer whatever the keys are bound to, and no other letter does anything here.
void YesNoPrompt::key(ZantoGame &game, const Press &press) {
    // Y and N are tested on the raw key before the letter check, so they answer even when bound to
    // other actions, while every other letter stops here before back or any other action is looked
    // at. Enter answers with the selection: index 0 gives yes, anything else no.
    if (press.key == SDLK_y)
        yes(game);
    else if (press.key == SDLK_n)
        no(game);
    else if (press.letter())
        return;
    else if (press.is(Action::back))
        no(game);
    else if (moves_selection(press))
        toggle_confirm(game);
    else if (press.confirms() && game.confirm_index == 0)
        yes(game);
    else if (press.confirms())
        no(game);
}

void YesNoPrompt::draw_answers(const ZantoGame &game, Canvas &canvas, int top, int footer_y) {
    canvas.draw_yes_no_menu(top, static_cast<int>(game.confirm_index));
    const KeyBindings &keys = game.key_bindings();
    canvas.text(keys.hint({Action::move_up, Action::move_down, Action::move_left,
                           Action::move_right, Action::next_signal, Action::previous_signal},
                          "Arrows / Tab") +
                    " select   \u2022   " + keys.confirm_hint("Enter") +
                    " confirm   \u2022   Y/N shortcuts",
                {512, footer_y}, canvas.small(), PALE, true);
}

std::string YesNoPrompt::describe_answers(const ZantoGame &game) {
    const KeyBindings &keys = game.key_bindings();
    return std::string(game.confirm_index == 0 ? "YES" : "NO") + " selected. " +
           keys.confirm_hint("Enter") + " answers with it, Y answers yes, N or " +
           keys.hint({Action::back}, "Escape") + " answer no.";
}

} // namespace zanto
