/*
 * Shows the closing credits and reads them aloud. On arrival it silences every voice, guide and
 * environment sound and drops any queued screen-reader announcement, so only the credits are
 * heard. Back or confirm returns to the main menu, and replay reads the credits again.
 * credits_speech builds the spoken text from the bindings in force, so the keys it names match the
 * player's own.
 */
#include "game/credits.h"

#include "canvas/canvas.h"
#include "game/zanto_game.h"

namespace zanto {

std::string credits_speech(const KeyBindings &keys) {
    return "Transmission complete. You reached the end of ZANTO. ZANTO was made by the Skelda "
           "Port radio crew in 2026. This desktop edition plays by ear or by eye, with voice "
           "prompts, positional tones and your screen reader. Press " +
           keys.confirm_hint("Enter") + " or " + keys.hint({Action::back}, "Escape") +
           " to return to the main menu. Press " + keys.hint({Action::replay}, "R") +
           " to read the credits again.";
}

namespace {

class CreditsScreen : public Screen {
public:
    void enter(ZantoGame &game, Arrival) override {
        // Voice, guides and environment are all stopped so that nothing from the story plays under
        // the credits.
        game.access->stop_voice();
        game.access->stop_guides();
        game.access->stop_environment();
        // Cleared so that an announcement queued earlier is not read out over the credits.
        game.pending_screen_reader_announcement.clear();
        game.say_text(credits_speech(game.key_bindings()));
    }

    void key(ZantoGame &game, const Press &press) override {
        // Both back and confirm leave, so either key the speech names returns to the menu.
        if (press.is(Action::back) || press.confirms())
            game.go_to(ScreenState::menu);
        else if (press.is(Action::replay))
            game.say_text(credits_speech(game.key_bindings()));
    }

    void draw(const ZantoGame &game, Canvas &canvas) const override {
        canvas.background("Zanto_UI_MainMenu_BG");
        canvas.text("TRANSMISSION COMPLETE", {512, 145}, canvas.heading(), CYAN, true);
        canvas.text("You reached the end of ZANTO.", {512, 235}, canvas.font(), PALE, true);
        canvas.text("Made by the Skelda Port radio crew, 2026", {512, 330}, canvas.small(), PALE,
                    true);
        canvas.text("Desktop edition: play by ear or by eye", {512, 365}, canvas.small(), PALE,
                    true);
        const KeyBindings &keys = game.key_bindings();
        canvas.text(keys.confirm_hint("Enter") + " / " + keys.hint({Action::back}, "Esc") +
                        " return to menu",
                    {512, 495}, canvas.small(), PALE, true);
    }

    std::string describe(const ZantoGame &game) const override {
        // The same text as spoken on arrival, so asking for the description repeats the credits.
        return credits_speech(game.key_bindings());
    }
};

} // namespace

std::unique_ptr<Screen> make_credits_screen() {
    return std::make_unique<CreditsScreen>();
}

} // namespace zanto
