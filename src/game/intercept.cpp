// The interception prompt: asks whether to intercept the targeted caller. On yes the story
// applies the signal's tag changes and the switchboard opens with its eligible connections.
#include "canvas/canvas.h"
#include "game/zanto_game.h"
#include "text/text.h"

namespace zanto {

void ZantoGame::begin_intercept(const Signal &signal) {
    play_beacon(nullptr);
    access->stop_guides();
    access->play_sfx("bwee");
    std::vector<std::string> clips{"intercepted-id"};
    if (const auto caller = name_clip(signal.user_name.value_or("")))
        clips.push_back(*caller);
    clips.push_back("yes");
    access->speak(clips);
    confirm_index = 0;
    current_signal = &signal;
    state = ScreenState::intercept_confirm;
}

void ZantoGame::accept_intercept() {
    if (current_signal == nullptr)
        return;
    connections = engine.accept_interception(*current_signal);
    if (connections.empty()) {
        status_message("No valid connections are available yet.");
        current_signal = nullptr;
        state = ScreenState::aether;
        return;
    }
    connection_index = _preferred_index(*current_signal);
    state = ScreenState::connections;
    announce_switchboard();
}

void ZantoGame::decline_intercept() {
    current_signal = nullptr;
    state = ScreenState::aether;
    access->speak({"aethermode"});
}

void ZantoGame::draw_intercept_confirm() {
    canvas->background("Zanto_UI_BG_red");
    canvas->draw_header("INTERCEPT TRANSMISSION");
    const std::optional<std::string> caller =
        current_signal != nullptr ? current_signal->user_name : std::nullopt;
    canvas->text(non_empty_or(caller, "UNKNOWN CALLER"), {512, 225}, canvas->heading(), CYAN, true);
    canvas->text(current_signal != nullptr ? current_signal->name.value_or("") : "", {512, 272},
                 canvas->font(), PALE, true);
    canvas->text("Intercept this transmission?", {512, 360}, canvas->font(), PALE, true);
    canvas->draw_yes_no_menu(400, static_cast<int>(confirm_index));
    canvas->text("Arrows / Tab select   \u2022   Enter confirm   \u2022   Y/N shortcuts",
                 {512, 492}, canvas->small(), PALE, true);
}

} // namespace zanto
