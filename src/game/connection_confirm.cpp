/*
 * Asks the player, as a yes/no prompt, whether to connect the current caller with the chosen
 * connection. On entry the answer is reset to yes and a chain of voice clips speaks the question.
 * Drawing and the screen-reader description both take the caller from the game's current signal
 * and the destination from its selected connection, falling back to "Unknown". Yes starts the
 * connection's playback, and no returns to the connections list.
 */
#include "game/connection_confirm.h"

#include "canvas/canvas.h"
#include "game/switchboard.h"
#include "game/yes_no_prompt.h"
#include "game/zanto_game.h"

namespace zanto {
namespace {

// Builds the spoken prompt from clips in order: the question, the caller's name clip, the
// destination's name clip and the current answer. A name with no clip is left out without stopping
// the announcement, and nothing is said unless there is both a signal and a selected connection.
void announce_connection_confirmation(ZantoGame &game) {
    const Connection *selected = game.selected_connection();
    if (game.current_signal == nullptr || selected == nullptr)
        return;
    std::vector<std::string> clips{"confirmconnect"};
    if (const auto caller = ZantoGame::name_clip(game.current_signal->user_name.value_or("")))
        clips.push_back(*caller);
    if (const auto destination = ZantoGame::name_clip(selected->name.value_or("")))
        clips.push_back(*destination);
    clips.push_back(game.confirm_index == 0 ? "yes" : "no");
    game.say(clips);
}

std::string caller_of(const ZantoGame &game) {
    return game.current_signal != nullptr ? game.current_signal->user_name.value_or("Unknown")
                                          : "Unknown";
}

std::string destination_of(const ZantoGame &game) {
    const Connection *selected = game.selected_connection();
    return selected != nullptr ? connection_label(*selected) : "Unknown";
}

class ConnectionConfirmScreen : public YesNoPrompt {
public:
    void enter(ZantoGame &game, Arrival) override {
        // Reset before announcing, so the announcement always ends on yes (index 0).
        game.confirm_index = 0;
        announce_connection_confirmation(game);
    }

    void draw(const ZantoGame &game, Canvas &canvas) const override {
        canvas.background("Zanto_UI_BG_red");
        canvas.draw_header("CONFIRM CONNECTION");
        canvas.text("Did you want to connect", {512, 215}, canvas.font(), PALE, true);
        canvas.text(caller_of(game), {512, 270}, canvas.heading(), CYAN, true);
        canvas.text("with", {512, 318}, canvas.font(), PALE, true);
        canvas.text(destination_of(game) + "?", {512, 370}, canvas.heading(), CYAN, true);
        draw_answers(game, canvas, 410, 500);
    }

    std::string describe(const ZantoGame &game) const override {
        return "Connect " + caller_of(game) + " with " + destination_of(game) + "? " +
               describe_answers(game);
    }

    const char *help_clip() const override { return "switchboardhelp"; }

protected:
    void yes(ZantoGame &game) override {
        // With no selected connection, yes does nothing and the prompt stays on screen.
        if (game.selected_connection() == nullptr)
            return;
        // Set before go_to, so the playback screen finds the kind of playback already chosen.
        game.playback_kind = PlaybackKind::connection;
        game.go_to(ScreenState::playback);
    }

    void no(ZantoGame &game) override { game.go_to(ScreenState::connections); }
};

} // namespace

std::unique_ptr<Screen> make_connection_confirm_screen() {
    return std::make_unique<ConnectionConfirmScreen>();
}

} // namespace zanto
