#include "game/playback.h"

#include "canvas/canvas.h"
#include "game/transcript.h"
#include "game/zanto_game.h"
#include "text/text.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <set>

namespace zanto {
namespace {

// A stream that has not played this long is never taken for an ended one.
constexpr uint64_t PLAYBACK_GRACE_MS = 500;

// Where the playback screen shows what is heard: the state and time above the caller's name,
// and the caption in a dark panel beneath the rings, over their lower edge.
// The names stand clear above the rings at their widest.
constexpr SDL_Point STATE_LINE{512, 126};
constexpr SDL_Point NAMES_LINE{512, 170};
constexpr SDL_Point RINGS_CENTRE{512, 335};
constexpr SDL_Rect CAPTION_PANEL{96, 394, 832, 124};
// Large captions take two lines of the larger font and reach higher over the rings.
constexpr SDL_Rect LARGE_CAPTION_PANEL{96, 354, 832, 164};
constexpr int CAPTION_RADIUS = 8;
constexpr int CAPTION_PADDING = 16;
constexpr int SPEAKER_HEIGHT = 26;
constexpr int CAPTION_LINE_GAP = 2;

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

// Seconds as "m:ss".
std::string minutes_seconds(double seconds) {
    const auto whole = static_cast<long long>(std::max(0.0, seconds));
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
    return text;
}

std::string caller(const ZantoGame &game) {
    const Signal *signal = game.current_signal;
    return non_empty_or(signal != nullptr ? signal->user_name : std::nullopt, "UNKNOWN");
}

// The caller and, in a conversation, whom they are connected to: "Luigi → Island Radio".
// A hijack's broadcast has no destination until one is chosen on its switchboard.
std::string connected_names(const ZantoGame &game) {
    const Connection *selected = game.selected_connection();
    if (game.playback_kind != PlaybackKind::connection || selected == nullptr)
        return caller(game);
    return caller(game) + " \u2192 " + non_empty_or(selected->name, "UNKNOWN");
}

// "0:12 / 1:05": the time played and the stream's length, as far as the mixer can tell.
std::string time_played(const Mixer &mixer) {
    const std::optional<double> position = mixer.music_position();
    const std::optional<double> duration = mixer.music_duration();
    if (!position)
        return "";
    return minutes_seconds(*position) + (duration ? " / " + minutes_seconds(*duration) : "");
}

class PlaybackScreen : public Screen {
public:
    void enter(ZantoGame &game, Arrival) override {
        transcript_.reset();
        const bool hijack = game.playback_kind == PlaybackKind::hijack;
        const Connection *selected = game.selected_connection();
        if (game.current_signal == nullptr || (!hijack && selected == nullptr))
            return finish_playback(game);
        const std::string &reference =
            hijack ? start_hijack(game) : start_conversation(game, *selected);
        if (!play_music(game, reference))
            return finish_playback(game);
        load_transcript(game);
    }

    void resume(ZantoGame &game) override { game.say({"playbackcontrols"}); }

    void key(ZantoGame &game, const Press &press) override {
        if (press.is(Action::skip)) {
            game.say({"skip"});
            finish_playback(game);
        } else if (press.is(Action::replay)) {
            game.say({"repeat"});
            play_music(game, game.playback_ref);
        } else if (press.is(Action::pause)) {
            toggle_pause(game);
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
        canvas.text(state_line(game), STATE_LINE, canvas.font(), CYAN, true);
        canvas.text(connected_names(game), NAMES_LINE, canvas.heading(), accent, true);
        const double seconds = static_cast<double>(game.now()) / 1000.0;
        for (int ring = 0; ring < 5; ++ring) {
            const int swing = static_cast<int>(7.0 * std::sin(3.0 * seconds + ring));
            canvas.circle(RINGS_CENTRE, 34 + 25 * ring + swing, accent, 2);
        }
        const CaptionLine *line = game.settings.captions ? heard_line(game) : nullptr;
        if (line != nullptr)
            draw_caption(*line, accent, game.settings.caption_size == CaptionSize::large, canvas);
        const KeyBindings &keys = game.key_bindings();
        canvas.text(keys.hint({Action::pause}, "SPACE") + " pause   \u2022   " +
                        keys.hint({Action::replay}, "R") + " replay   \u2022   " +
                        keys.hint({Action::skip}, "S") + " skip",
                    {512, 535}, canvas.small(), PALE, true);
    }

    std::string describe(const ZantoGame &game) const override {
        const bool hijack = game.playback_kind == PlaybackKind::hijack;
        const std::string time = time_played(game.mixer());
        return std::string(hijack ? "Radio hijack, " : "Transmission from ") +
               connected_names(game) + ", " + (game.playback_paused ? "paused" : "playing") +
               (time.empty() ? "" : ", " + time) + ".";
    }

    const char *help_clip() const override { return "playbackhelp"; }

private:
    // The transcript beside the stream's sound file, if there is one that can be read; a file
    // that cannot is told of once and the transmission plays without captions.
    void load_transcript(ZantoGame &game) {
        const std::optional<std::string> sound = game.audio_path(game.playback_ref);
        if (!sound)
            return;
        TranscriptRead read = read_transcript(transcript_path(*sound));
        transcript_ = std::move(read.transcript);
        if (!transcript_ && reported_.insert(*sound).second)
            game.report("No captions for " + game.playback_ref + ": " + read.fault);
    }

    // The line heard at the stream's position, which holds still while it is paused and starts
    // from the beginning again on R.
    const CaptionLine *heard_line(const ZantoGame &game) const {
        const std::optional<double> position = game.mixer().music_position();
        if (!transcript_ || !position)
            return nullptr;
        return caption_at(*transcript_, static_cast<int64_t>(*position * 1000.0));
    }

    static std::string state_line(const ZantoGame &game) {
        const std::string time = time_played(game.mixer());
        return std::string(game.playback_paused ? "PAUSED" : "PLAYING") +
               (time.empty() ? "" : "   \u2022   " + time);
    }

    static void draw_caption(const CaptionLine &line, SDL_Color accent, bool large,
                             Canvas &canvas) {
        const SDL_Rect &panel = large ? LARGE_CAPTION_PANEL : CAPTION_PANEL;
        canvas.rounded_box(panel, CAPTION_RADIUS, STATUS_FILL);
        const int left = panel.x + CAPTION_PADDING;
        const int width = panel.w - 2 * CAPTION_PADDING;
        int top = panel.y + CAPTION_PADDING / 2;
        if (!line.speaker.empty()) {
            canvas.text(line.speaker, {left, top}, canvas.small(), accent);
            top += SPEAKER_HEIGHT;
        }
        canvas.wrapped(line.text, {left, top, width, panel.h}, canvas.caption_font(large), PALE,
                       CAPTION_LINE_GAP);
    }

    std::optional<Transcript> transcript_; // the lines of the stream playing, when it has them
    std::set<std::string> reported_;       // sound files whose transcript was told missing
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
    game.go_to(game.engine.state().game_over ? ScreenState::credits : ScreenState::aether);
}

} // namespace zanto
