/*
 * Provides the yes/no question shown when NEW GAME is picked while a story saved midway waits.
 * Entering selects NO and speaks the whole question. Yes starts a new story through new_game,
 * which replaces the save; no returns to the menu. The question and warning come from shared
 * constants, so what is drawn and what is spoken stay the same.
 */
#include "game/new_game_confirm.h"

#include "canvas/canvas.h"
#include "game/menu.h"
#include "game/yes_no_prompt.h"
#include "game/zanto_game.h"

namespace zanto {
namespace {

class NewGameConfirmScreen : public YesNoPrompt {
public:
    // NO is selected first, so that a second Enter does not lose the saved story.
    void enter(ZantoGame &game, Arrival) override {
        game.confirm_index = 1;
        // The arrival is spoken from describe, so the player hears the question, the warning and
        // the answers just as they are drawn.
        game.say_text(describe(game));
    }

    void draw(const ZantoGame &game, Canvas &canvas) const override {
        canvas.background("Zanto_UI_BG_red");
        canvas.draw_header("NEW GAME");
        canvas.text(NEW_GAME_QUESTION, {512, 235}, canvas.heading(), CYAN, true);
        canvas.text(NEW_GAME_WARNING, {512, 300}, canvas.font(), PALE, true);
        draw_answers(game, canvas, 400, 492);
    }

    std::string describe(const ZantoGame &game) const override {
        return std::string(NEW_GAME_QUESTION) + " " + NEW_GAME_WARNING + " " +
               describe_answers(game);
    }

protected:
    void yes(ZantoGame &game) override { new_game(game); }
    // The menu's enter runs again on return. Since the save is unchanged, it selects CONTINUE
    // again.
    void no(ZantoGame &game) override { game.go_to(ScreenState::menu); }
};

} // namespace

std::unique_ptr<Screen> make_new_game_confirm_screen() {
    return std::make_unique<NewGameConfirmScreen>();
}

} // namespace zanto
