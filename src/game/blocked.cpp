/*
 * Shows the dead-end screen reached when the story cannot advance. On arrival it silences any
 * voice and speaks its own description, then draws the same message in red. Only the back action
 * does anything, and it returns to the main menu.
 */
#include "game/blocked.h"

#include "canvas/canvas.h"
#include "game/zanto_game.h"

namespace zanto {
namespace {

class BlockedScreen : public Screen {
public:
    void enter(ZantoGame &game, Arrival) override {
        // Stopped first so the description is not talked over by a voice still playing.
        game.access->stop_voice();
        game.say_text(describe(game));
    }

    void key(ZantoGame &game, const Press &press) override {
        // Every other action is ignored, so back is the only way out of this screen.
        if (press.is(Action::back))
            game.go_to(ScreenState::menu);
    }

    void draw(const ZantoGame &game, Canvas &canvas) const override {
        canvas.background("Zanto_UI_BG_red");
        canvas.draw_header("NO VALID CONNECTION");
        canvas.text("This rare decision history reaches an original ZANTO", {512, 235},
                    canvas.font(), PALE, true);
        canvas.text("switchboard state with no eligible destination.", {512, 272}, canvas.font(),
                    PALE, true);
        canvas.text("The story cannot advance from this state.", {512, 340}, canvas.font(), RED,
                    true);
        canvas.text(game.key_bindings().hint({Action::back}, "Esc") + " returns to the main menu",
                    {512, 490}, canvas.small(), PALE, true);
    }

    // The spoken text follows the drawn lines, but it names the back key with the fallback
    // "Escape" where the screen shows "Esc".
    std::string describe(const ZantoGame &game) const override {
        return "No valid connection. This decision history reaches a switchboard with no "
               "eligible destination, and the story cannot advance from here. " +
               game.key_bindings().hint({Action::back}, "Escape") + " returns to the main menu.";
    }
};

} // namespace

std::unique_ptr<Screen> make_blocked_screen() {
    return std::make_unique<BlockedScreen>();
}

} // namespace zanto
