// The connection prompt: asks whether to connect the caller with the chosen connection. On yes
// the connection's rewards are recorded and its conversation plays.
#include "canvas/canvas.h"
#include "game/zanto_game.h"

namespace zanto {

void ZantoGame::announce_connection_confirmation() {
    const Connection *selected = selected_connection();
    if (current_signal == nullptr || selected == nullptr)
        return;
    std::vector<std::string> clips{"confirmconnect"};
    if (const auto caller = name_clip(current_signal->user_name.value_or("")))
        clips.push_back(*caller);
    if (const auto destination = name_clip(selected->name.value_or("")))
        clips.push_back(*destination);
    clips.push_back(confirm_index == 0 ? "yes" : "no");
    access->speak(clips);
}

void ZantoGame::start_connection_audio() {
    const Connection *selected = selected_connection();
    if (selected == nullptr)
        return;
    access->stop_voice();
    access->play_sfx("bleep1");
    engine.record_connection_rewards(*selected);
    playback_kind = PlaybackKind::connection;
    state = ScreenState::playback;
    if (!play_music(selected->sound))
        finish_playback();
}

void ZantoGame::return_to_switchboard() {
    state = ScreenState::connections;
    announce_connection_selection();
}

void ZantoGame::draw_connection_confirm() {
    canvas->background("Zanto_UI_BG_red");
    canvas->draw_header("CONFIRM CONNECTION");
    canvas->text("Did you want to connect", {512, 215}, canvas->font(), PALE, true);
    const std::string caller =
        current_signal != nullptr ? current_signal->user_name.value_or("Unknown") : "Unknown";
    canvas->text(caller, {512, 270}, canvas->heading(), CYAN, true);
    canvas->text("with", {512, 318}, canvas->font(), PALE, true);
    const Connection *selected = selected_connection();
    canvas->text((selected != nullptr ? connection_label(*selected) : "Unknown") + "?", {512, 370},
                 canvas->heading(), CYAN, true);
    canvas->draw_yes_no_menu(410, static_cast<int>(confirm_index));
    canvas->text("Arrows / Tab select   \u2022   Enter confirm   \u2022   Y/N shortcuts",
                 {512, 500}, canvas->small(), PALE, true);
}

} // namespace zanto
