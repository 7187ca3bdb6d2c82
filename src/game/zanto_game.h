// The one application object: it starts the platform, loads the story, owns the engine, the
// accessibility audio and the screen reader, and runs the frame loop that dispatches keys by
// screen, updates the game in a fixed order and draws the current screen on the canvas.
// Its member functions are spread over one source file per screen.
#pragma once

#include "audio/access_audio.h"
#include "audio/geometry.h"
#include "audio/mixer.h"
#include "canvas/frame_clock.h"
#include "engine/content.h"
#include "engine/story_engine.h"
#include "speech/screen_reader.h"

#include <SDL2/SDL.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zanto {

class Canvas;

// The screens of the game, by the names the game's flow uses.
namespace screen_state {
inline constexpr const char *MENU = "menu";
inline constexpr const char *AETHER = "aether";
inline constexpr const char *INTERCEPT_CONFIRM = "intercept_confirm";
inline constexpr const char *CONNECTIONS = "connections";
inline constexpr const char *CONNECTION_CONFIRM = "connection_confirm";
inline constexpr const char *PLAYBACK = "playback";
inline constexpr const char *NOTES = "notes";
inline constexpr const char *ACHIEVEMENTS = "achievements";
inline constexpr const char *HELP = "help";
inline constexpr const char *CREDITS = "credits";
inline constexpr const char *BLOCKED = "blocked";
} // namespace screen_state

// How long a status message shows, in milliseconds.
inline constexpr uint64_t STATUS_DURATION_MS = 3000;

// The texts read aloud by the screen reader.
extern const char *const HELP_SPEECH;
extern const char *const CREDITS_SPEECH;

// What differs between the real game and a test: where the data and the save file are, and
// the platform pieces that a test replaces with fakes.
struct GameSetup {
    std::filesystem::path root;      // the data root (data/, assets/)
    std::filesystem::path save_file; // where the story is saved
    // Opens the audio output; called once, at the place start-up opens it.
    std::function<std::unique_ptr<Mixer>()> open_mixer;
    // Opens the speech output when the screen reader is built; when empty, the screen reader
    // picks the system's own (speech-dispatcher).
    std::function<std::unique_ptr<SpeechOutput>()> open_speech;
    std::function<uint64_t()> ticks;                // the millisecond clock
    std::function<void(uint32_t ms)> sleep;         // waits between frames
    std::function<bool(SDL_Scancode key)> key_held; // whether a key is held down now
    // The restoration overlay switch; read from ZANTO_RESTORED_CONTENT when not given.
    std::optional<bool> restored_content;
};

// The real platform: the data where this program finds it, SDL's clock and keyboard,
// SDL2_mixer and speech-dispatcher.
GameSetup real_game_setup();

// Whether ZANTO_RESTORED_CONTENT leaves the restoration overlay on (anything but "0").
bool restored_content_from_environment();

class ZantoGame {
public:
    // Builds the whole game on the real platform.
    ZantoGame();
    // Builds the whole game on the given platform pieces.
    explicit ZantoGame(GameSetup setup);
    ~ZantoGame();
    ZantoGame(const ZantoGame &) = delete;
    ZantoGame &operator=(const ZantoGame &) = delete;

    // Runs frames until the game is quit, then shuts the media system down.
    void run();
    // Handles one input event by the global keys and the current screen.
    void handle_event(const SDL_Event &event);
    // Advances the game by dt seconds, in the fixed order of the frame update.
    void update(double dt);
    // Draws the current screen and the status panel, then presents the canvas.
    void draw();
    // Shows a message in the status panel for the given time.
    void status_message(const std::string &message, uint64_t duration_ms = STATUS_DURATION_MS);
    // The sound file of an audio reference, through the media manifest.
    std::optional<std::string> audio_path(const std::string &reference) const;
    // Writes the story to the save file; a failure shows in the status line and play goes on.
    void save();
    // Speaks the pending screen-reader text once the voice clips have finished.
    void flush_screen_reader_announcement();

    // The main menu's options, with menu_index brought into range.
    std::vector<const char *> menu_options();
    // Speaks the clip of the selected menu option.
    void announce_menu_selection();

    // Help, reachable from every screen.
    void open_help();
    void close_help();

    // Screen drawing entries, one per state.
    void draw_menu();
    void draw_aether();
    void draw_intercept_confirm();
    void draw_connections();
    void draw_connection_confirm();
    void draw_playback();
    void draw_notes();
    void draw_achievements();
    void draw_help();
    void draw_credits();
    void draw_blocked();

private:
    struct MediaSystem {
        MediaSystem();
        ~MediaSystem();
        MediaSystem(const MediaSystem &) = delete;
        MediaSystem &operator=(const MediaSystem &) = delete;
    };

    void handle_key(SDL_Keycode key);
    void handle_menu_key(SDL_Keycode key);
    void handle_help_key(SDL_Keycode key);
    void run_menu_option(const std::string &label);
    void toggle_accessibility_audio();
    void draw_state();
    std::vector<GuideNode> guide_nodes() const;
    uint64_t now() const { return setup_.ticks(); }

    GameSetup setup_;          // the platform this game runs on
    MediaSystem media_system_; // SDL and SDL_ttf, alive as long as the game
    std::unique_ptr<Mixer> mixer_;

public:
    // The game's state, public for the screens' tests as the engine's fields are.
    std::unique_ptr<Canvas> canvas; // the window, the canvas, fonts, backgrounds, drawing kit
    FrameClock clock;               // frame pacing
    bool restored_content = true;   // whether the restoration overlay was applied
    GameData data;                  // the story content
    StoryEngine engine;             // the story's rules and state
    MediaManifest media;            // audio reference to sound file
    std::string state = screen_state::MENU;             // the current screen
    std::string help_return_state = screen_state::MENU; // where closing help returns
    int64_t menu_index = 0;                             // selected main-menu option
    bool running = true;                                // the frame loop goes on while true
    Vec2 player{512.0, 288.0};                          // the receiver's position
    int64_t focus_index = 0;                 // index into the active signals that Tab moves from
    const Signal *current_signal = nullptr;  // the signal being intercepted, switched or played
    std::vector<Connection> connections;     // eligible connection copies on the switchboard
    int64_t connection_index = 0;            // selected connection
    int64_t confirm_index = 0;               // YES (0) or NO (1) on a confirmation prompt
    std::map<int64_t, Point> node_positions; // signal path id to node slot
    std::string playback_kind;               // "hijack", "connection" or empty
    std::string playback_ref;                // audio reference of the current stream
    uint64_t playback_started = 0;           // tick at which the stream started
    bool playback_paused = false;            // the stream is paused
    int64_t scroll = 0;                      // first row of the log and the achievements
    std::string status;                      // the status message, empty when none
    uint64_t status_until = 0;               // tick after which the status is cleared
    std::string beacon_key;                  // lower-cased reference of the looping beacon
    std::optional<int> beacon_channel;       // the beacon's mixer channel, when audio is open
    std::map<std::string, ClipHandle> sound_cache;  // lower-cased reference to beacon sound
    std::unique_ptr<AccessAudio> access;            // voice clips, effects, guides, environment
    std::unique_ptr<ScreenReader> screen_reader;    // speech of long texts
    std::string pending_screen_reader_announcement; // text waiting for the voice to finish
    std::optional<int64_t> announced_signal_id;     // path id last named in the Aether
    std::filesystem::path root;                     // the data root
    std::filesystem::path save_file;                // where the story is saved

    // The mixer the game plays through (a fake in tests).
    Mixer &mixer() { return *mixer_; }
};

} // namespace zanto
