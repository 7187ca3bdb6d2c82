// The playback screen: a confirmed connection's conversation or a radio hijack's broadcast,
// streamed as music. When it ends or is skipped the story step completes: a hijack goes on to
// its switchboard, the blocked screen or its completion; a connection is finished. A completed
// step is saved, then the player is back in the field (or at the credits), where a queued hijack
// breaks in at once.
#include "canvas/canvas.h"
#include "game/zanto_game.h"
#include "text/text.h"

#include <cmath>
#include <filesystem>

namespace zanto {
namespace {

// A stream that has not played this long is never taken for an ended one.
constexpr uint64_t PLAYBACK_GRACE_MS = 500;

bool file_exists(const std::string &path) {
    std::error_code ignored;
    return std::filesystem::exists(path, ignored);
}

} // namespace

bool ZantoGame::play_music(const std::string &reference) {
    const std::optional<std::string> path = audio_path(reference);
    if (!path || !file_exists(*path) || !mixer_->is_open()) {
        status_message("Audio unavailable: " + reference);
        return false;
    }
    beacon->stop();
    const MusicStart start = mixer_->play_music(*path);
    if (!start.started) {
        status_message("Could not play audio: " + start.error);
        return false;
    }
    playback_ref = reference;
    playback_started = now();
    playback_paused = false;
    return true;
}

void ZantoGame::check_hijack() {
    if (state != ScreenState::aether || engine.state().queued_hijack == nullptr)
        return;
    access->stop_guides();
    access->stop_voice();
    access->play_sfx("bwee");
    current_signal = engine.state().queued_hijack;
    engine.begin_hijack(*current_signal);
    playback_kind = PlaybackKind::hijack;
    state = ScreenState::playback;
    if (!play_music(current_signal->soundtrack))
        finish_playback();
}

void ZantoGame::finish_playback() {
    mixer_->stop_music();
    if (current_signal == nullptr) {
        state = ScreenState::aether;
        return;
    }
    if (playback_kind == PlaybackKind::hijack) {
        HijackOutcome outcome = engine.end_hijack_broadcast(*current_signal);
        switch (outcome.end) {
        case HijackEnd::Switchboard:
            connections = std::move(outcome.connections);
            connection_index = _preferred_index(*current_signal);
            state = ScreenState::connections;
            announce_switchboard();
            return;
        case HijackEnd::Blocked:
            state = ScreenState::blocked;
            access->stop_voice();
            return;
        case HijackEnd::Finished:
            break;
        }
    } else if (const Connection *selected = selected_connection()) {
        engine.finish_connection(*current_signal, *selected, current_signal->hijack);
    }
    current_signal = nullptr;
    connections.clear();
    save();
    return_to_field();
}

void ZantoGame::playback_step() {
    if (now() - playback_started > PLAYBACK_GRACE_MS && !mixer_->music_playing())
        finish_playback();
}

void ZantoGame::toggle_pause() {
    if (playback_paused) {
        mixer_->resume_music();
    } else {
        mixer_->pause_music();
        access->speak({"paused"});
    }
    playback_paused = !playback_paused;
}

void ZantoGame::handle_playback_key(SDL_Keycode key) {
    switch (key) {
    case SDLK_s:
        access->speak({"skip"});
        finish_playback();
        return;
    case SDLK_r:
        access->speak({"repeat"});
        play_music(playback_ref);
        return;
    case SDLK_SPACE:
        toggle_pause();
        return;
    default:
        return;
    }
}

void ZantoGame::draw_playback() {
    const bool hijack = playback_kind == PlaybackKind::hijack;
    const SDL_Color accent = hijack ? RED : CYAN;
    canvas->background(hijack ? "Zanto_UI_BG_red" : "Zanto_UI_BG_blue");
    canvas->draw_header(hijack ? "RADIO HIJACK" : "INTERCEPTED TRANSMISSION");
    const std::optional<std::string> caller =
        current_signal != nullptr ? current_signal->user_name : std::nullopt;
    canvas->text(non_empty_or(caller, "UNKNOWN"), {512, 190}, canvas->heading(), accent, true);
    const double seconds = static_cast<double>(now()) / 1000.0;
    for (int ring = 0; ring < 5; ++ring) {
        const int swing = static_cast<int>(7.0 * std::sin(3.0 * seconds + ring));
        canvas->circle({512, 325}, 34 + 25 * ring + swing, accent, 2);
    }
    canvas->text(playback_paused ? "PAUSED" : "PLAYING", {512, 470}, canvas->font(), CYAN, true);
    canvas->text("SPACE pause   \u2022   R replay   \u2022   S skip", {512, 535}, canvas->small(),
                 PALE, true);
}

} // namespace zanto
