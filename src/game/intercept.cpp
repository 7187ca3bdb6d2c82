/*
 * Asks whether to intercept the signal in game.current_signal, built on YesNoPrompt for the
 * answers. On entry it stops the guide audio, plays a sound and queues voice clips (the
 * intercepted line, the caller's name clip when one exists, then "yes"), leaving the call's title
 * to the screen reader. Drawing and describing both allow a null signal and a missing caller or
 * title. A yes hands the signal to the story engine: with no connections it reports failure,
 * forgets the signal and returns to the Aether unannounced; otherwise it picks the engine's
 * preferred connection and opens the connections screen. A no forgets the signal and returns to
 * the Aether.
 */
#include "game/intercept.h"

#include "canvas/canvas.h"
#include "game/yes_no_prompt.h"
#include "game/zanto_game.h"
#include "text/text.h"

namespace zanto {
namespace {

class InterceptScreen : public YesNoPrompt {
public:
    void enter(ZantoGame &game, Arrival) override {
        game.access->stop_guides();
        game.access->play_sfx("bwee");
        std::vector<std::string> clips{"intercepted-id"};
        // A missing user name is looked up as an empty string; the caller's clip is added only
        // when name_clip finds one.
        if (game.current_signal != nullptr)
            if (const auto caller =
                    ZantoGame::name_clip(game.current_signal->user_name.value_or("")))
                clips.push_back(*caller);
        clips.push_back("yes");
        game.say(clips);
        // The call's title has no clip: the screen reader says it once the clips are heard.
        if (game.current_signal != nullptr && game.current_signal->name)
            game.say_after_voice(*game.current_signal->name);
        // Starts every visit on the first answer, whatever was chosen last time.
        game.confirm_index = 0;
    }

    void draw(const ZantoGame &game, Canvas &canvas) const override {
        canvas.background("Zanto_UI_BG_red");
        canvas.draw_header("INTERCEPT TRANSMISSION");
        const Signal *signal = game.current_signal;
        const std::optional<std::string> caller =
            signal != nullptr ? signal->user_name : std::nullopt;
        canvas.text(non_empty_or(caller, "UNKNOWN CALLER"), {512, 225}, canvas.heading(), CYAN,
                    true);
        canvas.text(signal != nullptr ? signal->name.value_or("") : "", {512, 272}, canvas.font(),
                    PALE, true);
        canvas.text("Intercept this transmission?", {512, 360}, canvas.font(), PALE, true);
        draw_answers(game, canvas, 400, 492);
    }

    std::string describe(const ZantoGame &game) const override {
        const Signal *signal = game.current_signal;
        const std::optional<std::string> caller =
            signal != nullptr ? signal->user_name : std::nullopt;
        const std::string title = signal != nullptr ? signal->name.value_or("") : "";
        // An empty title drops the comma, giving "Intercept the transmission from ...? " followed
        // by the answers.
        return "Intercept the transmission from " + non_empty_or(caller, "an unknown caller") +
               (title.empty() ? "" : ", " + title) + "? " + describe_answers(game);
    }

protected:
    void yes(ZantoGame &game) override {
        if (game.current_signal == nullptr)
            return;
        // The engine's list replaces any connections left from an earlier call.
        game.connections = game.engine.accept_interception(*game.current_signal);
        // On this path current_signal is cleared before leaving, so the Aether does not keep the
        // rejected signal targeted.
        if (game.connections.empty()) {
            game.failure_message("No valid connections are available yet.");
            game.current_signal = nullptr;
            game.go_to(ScreenState::aether, Announce::no);
            return;
        }
        // preferred_index returns an unsigned index; it is cast to the signed type that
        // connection_index uses.
        game.connection_index = static_cast<int64_t>(
            StoryEngine::preferred_index(*game.current_signal, game.connections));
        game.go_to(ScreenState::connections);
    }

    void no(ZantoGame &game) override {
        // Forgetting the signal here means no screen after this one acts on it.
        game.current_signal = nullptr;
        game.go_to(ScreenState::aether);
    }
};

} // namespace

std::unique_ptr<Screen> make_intercept_screen() {
    return std::make_unique<InterceptScreen>();
}

} // namespace zanto
