#include "game/playback.h"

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

// The hijack's broadcast starts: its rewards are recorded as it breaks in.
const std::string &start_hijack(ZantoGame &game) {
    game.access->stop_guides();
    game.access->stop_voice();
    game.access->play_sfx("bwee");
    game.engine.begin_hijack(*game.current_signal);
    return game.current_signal->soundtrack;
}

// The conversation starts: the connection's rewards are recorded as it is heard.
const std::string &start_conversation(ZantoGame &game, const Connection &selected) {
    game.access->stop_voice();
    game.access->play_sfx("bleep1");
    game.engine.record_connection_rewards(selected);
    return selected.sound;
}

void toggle_pause(ZantoGame &game) {
    if (game.playback_paused) {
        game.mixer().resume_music();
    } else {
        game.mixer().pause_music();
        game.say({"paused"});
    }
    game.playback_paused = !game.playback_paused;
}

// A hijack's broadcast ended: its switchboard, the blocked screen, or done (true).
bool end_hijack(ZantoGame &game) {
    HijackOutcome outcome = game.engine.end_hijack_broadcast(*game.current_signal);
    switch (outcome.end) {
    case HijackEnd::Switchboard:
        game.connections = std::move(outcome.connections);
        game.connection_index = static_cast<int64_t>(
            StoryEngine::preferred_index(*game.current_signal, game.connections));
        game.go_to(ScreenState::connections);
        return false;
    case HijackEnd::Blocked:
        game.go_to(ScreenState::blocked);
        return false;
    case HijackEnd::Finished:
        return true;
    }
    return true;
}

class PlaybackScreen : public Screen {
public:
    void enter(ZantoGame &game, Arrival) override {
        const bool hijack = game.playback_kind == PlaybackKind::hijack;
        const Connection *selected = game.selected_connection();
        if (game.current_signal == nullptr || (!hijack && selected == nullptr))
            return finish_playback(game);
        const std::string &reference =
            hijack ? start_hijack(game) : start_conversation(game, *selected);
        if (!play_music(game, reference))
            finish_playback(game);
    }

    void resume(ZantoGame &game) override { game.say({"playbackcontrols"}); }

    void key(ZantoGame &game, const SDL_Keysym &key) override {
        switch (key.sym) {
        case SDLK_s:
            game.say({"skip"});
            finish_playback(game);
            return;
        case SDLK_r:
            game.say({"repeat"});
            play_music(game, game.playback_ref);
            return;
        case SDLK_SPACE:
            toggle_pause(game);
            return;
        default:
            return;
        }
    }

    void step(ZantoGame &game, double) override {
        if (game.playback_paused)
            return;
        if (game.now() - game.playback_started > PLAYBACK_GRACE_MS && !game.mixer().music_playing())
            finish_playback(game);
    }

    void draw(const ZantoGame &game, Canvas &canvas) const override {
        const bool hijack = game.playback_kind == PlaybackKind::hijack;
        const SDL_Color accent = hijack ? RED : CYAN;
        canvas.background(hijack ? "Zanto_UI_BG_red" : "Zanto_UI_BG_blue");
        canvas.draw_header(hijack ? "RADIO HIJACK" : "INTERCEPTED TRANSMISSION");
        canvas.text(caller(game), {512, 190}, canvas.heading(), accent, true);
        const double seconds = static_cast<double>(game.now()) / 1000.0;
        for (int ring = 0; ring < 5; ++ring) {
            const int swing = static_cast<int>(7.0 * std::sin(3.0 * seconds + ring));
            canvas.circle({512, 325}, 34 + 25 * ring + swing, accent, 2);
        }
        canvas.text(game.playback_paused ? "PAUSED" : "PLAYING", {512, 470}, canvas.font(), CYAN,
                    true);
        canvas.text("SPACE pause   \u2022   R replay   \u2022   S skip", {512, 535}, canvas.small(),
                    PALE, true);
    }

    std::string describe(const ZantoGame &game) const override {
        const bool hijack = game.playback_kind == PlaybackKind::hijack;
        return std::string(hijack ? "Radio hijack by " : "Transmission from ") + caller(game) +
               ", " + (game.playback_paused ? "paused." : "playing.");
    }

    const char *help_clip() const override { return "playbackhelp"; }

private:
    static std::string caller(const ZantoGame &game) {
        const Signal *signal = game.current_signal;
        return non_empty_or(signal != nullptr ? signal->user_name : std::nullopt, "UNKNOWN");
    }
};

} // namespace

std::unique_ptr<Screen> make_playback_screen() {
    return std::make_unique<PlaybackScreen>();
}

bool play_music(ZantoGame &game, const std::string &reference) {
    const std::optional<std::string> path = game.audio_path(reference);
    if (!path || !file_exists(*path) || !game.mixer().is_open()) {
        game.failure_message("Audio unavailable: " + reference);
        return false;
    }
    game.beacon->stop();
    const MusicStart start = game.mixer().play_music(*path);
    if (!start.started) {
        game.failure_message("Could not play audio: " + start.error);
        return false;
    }
    game.playback_ref = reference;
    game.playback_started = game.now();
    game.playback_paused = false;
    return true;
}

void finish_playback(ZantoGame &game) {
    game.mixer().stop_music();
    if (game.current_signal == nullptr) {
        game.go_to(ScreenState::aether, Announce::no);
        return;
    }
    if (game.playback_kind == PlaybackKind::hijack) {
        if (!end_hijack(game))
            return;
    } else if (const Connection *selected = game.selected_connection()) {
        game.engine.finish_connection(*game.current_signal, *selected, game.current_signal->hijack);
    }
    game.current_signal = nullptr;
    game.connections.clear();
    game.save();
    game.go_to(game.engine.game_over ? ScreenState::credits : ScreenState::aether);
}

} // namespace zanto
