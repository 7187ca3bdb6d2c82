// The one application object: it starts the platform, loads the story, owns the engine, the
// accessibility audio and the screen reader, and runs the frame loop that dispatches keys by
// screen, updates the game in a fixed order and draws the current screen on the canvas.
// Its member functions are spread over one source file per screen.
#pragma once

#include "audio/access_audio.h"
#include "audio/beacon.h"
#include "audio/geometry.h"
#include "audio/mixer.h"
#include "canvas/frame_clock.h"
#include "engine/content.h"
#include "engine/story_engine.h"
#include "files/folder_lock.h"
#include "game/field.h"
#include "game/screen_state.h"
#include "speech/screen_reader.h"

#include <SDL2/SDL.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zanto {

class Canvas;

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
    // Where the fonts chosen are remembered between starts; empty to look them up every time.
    std::filesystem::path font_cache;
    // Hears what failed of the platform or the media while the game goes on without it: no
    // audio output, a sound or background file that cannot be used, speech that went away.
    // Each fault is told once. May be empty.
    std::function<void(const std::string &)> report;
};

// The real platform: the data where this program finds it, SDL's clock and keyboard,
// SDL2_mixer and speech-dispatcher, the font cache in the user's cache folder, and faults
// told on the error stream.
GameSetup real_game_setup();

// Where the fonts chosen are remembered: zanto/fonts in XDG_CACHE_HOME, else in ~/.cache;
// empty when neither is known.
std::filesystem::path font_cache_file();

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

    // ---- The frame loop ----

    // Runs frames until the game is quit, then shuts the media system down. The first frame
    // is drawn at once; the backgrounds it did not show are decoded in the frames after it.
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
    // The clip key that speaks a display name, or nothing when it has no recording.
    static std::optional<std::string> name_clip(const std::string &name);

    // ---- Main menu, help and credits ----

    // The main menu's options, with menu_index brought into range.
    std::vector<const char *> menu_options();
    // Speaks the clip of the selected menu option.
    void announce_menu_selection();
    // NEW GAME: a fresh story, saved at once, in the field.
    void new_game();
    // CONTINUE: the saved story, in the field or, when it is over, in the credits.
    void continue_game();
    // Help, reachable from every screen.
    void open_help();
    void close_help();
    // The end of the story.
    void enter_credits();

    // ---- The Aether field ----

    // Brings node_positions in line with the engine's active signals.
    void sync_node_positions();
    // The slot of an active signal, placing newly active signals first.
    Point signal_position(const Signal &signal);
    // The signal within reach of the receiver, nearest first; sets focus_index to it.
    const Signal *near_signal();
    // Starts, keeps or stops the targeted signal's own looping sound.
    void play_beacon(const Signal *signal);

    // ---- Interception and switchboard ----

    void begin_intercept(const Signal &signal);
    // YES on the interception prompt: the switchboard, or back to the field when nothing is
    // eligible.
    void accept_intercept();
    // The connection the switchboard selects first for a signal.
    int64_t _preferred_index(const Signal &signal) const;
    void announce_switchboard();
    void announce_connection_selection();
    void announce_connection_confirmation();
    // YES on the connection prompt: rewards, then the conversation plays.
    void start_connection_audio();
    // Escape on the switchboard.
    void cancel_connections();
    // A connection's display name; "Unknown" only when it has none at all.
    static std::string connection_label(const Connection &connection);

    // ---- Playback and radio hijacks ----

    // Starts the music stream for an audio reference; false, with a status message, when not.
    bool play_music(const std::string &reference);
    // Starts the queued radio hijack when the player is in the field.
    void check_hijack();
    // Completes the current playback: switchboard, blocked screen, or the story step.
    void finish_playback();

    // ---- Log and achievements ----

    void open_log();
    void open_achievements();
    void speak_current_note();
    void speak_current_achievement();
    // The display name of each unlocked achievement, in order of unlocking.
    std::vector<std::string> unlocked_achievement_names() const;

    // ---- Drawing entries, one per screen ----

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

    // Key handling, one entry per screen.
    void handle_key(const SDL_Keysym &key);
    void handle_menu_key(SDL_Keycode key);
    void handle_aether_key(const SDL_Keysym &key);
    void handle_yes_no_key(SDL_Keycode key, void (ZantoGame::*yes)(), void (ZantoGame::*no)());
    void handle_connections_key(SDL_Keycode key);
    void handle_playback_key(SDL_Keycode key);
    void handle_list_key(SDL_Keycode key);
    void handle_help_key(SDL_Keycode key);
    void handle_credits_key(SDL_Keycode key);
    void handle_blocked_key(SDL_Keycode key);

    void run_menu_option(const std::string &label);
    void enter_menu();
    void refresh_save_presence();
    void toggle_accessibility_audio();
    void field_step(double dt);
    HeldDirection held_direction() const;
    void jump_focus(int step);
    void toggle_confirm();
    void decline_intercept();
    void return_to_switchboard();
    void move_connection_selection(int step);
    void return_to_field();
    void playback_step();
    void toggle_pause();
    void draw_state();
    void draw_signal(const Signal &signal, size_t index, Point slot, double seconds);
    std::vector<GuideNode> guide_nodes();
    const Signal *targeted_signal() const;
    const Connection *selected_connection() const;
    uint64_t now() const { return setup_.ticks(); }

    GameSetup setup_;          // the platform this game runs on
    MediaSystem media_system_; // SDL and SDL_ttf, alive as long as the game
    std::unique_ptr<Mixer> mixer_;
    bool save_exists_ = false;     // whether the save file was there when last looked for
    uint64_t save_checked_at_ = 0; // tick of that look

public:
    // The game's state, public for the screens' tests as the engine's fields are.
    std::unique_ptr<Canvas> canvas; // the window, the canvas, fonts, backgrounds, drawing kit
    FrameClock clock;               // frame pacing
    bool restored_content = true;   // whether the restoration overlay was applied
    GameData data;                  // the story content
    StoryEngine engine;             // the story's rules and state
    MediaManifest media;            // audio reference to sound file
    ScreenState state = ScreenState::menu;             // the current screen
    ScreenState help_return_state = ScreenState::menu; // where closing help returns
    int64_t menu_index = 0;                            // selected main-menu option
    bool running = true;                               // the frame loop goes on while true
    Vec2 player{512.0, 288.0};                         // the receiver's position
    int64_t focus_index = 0;                    // index into the active signals that Tab moves from
    SlotMap node_positions;                     // signal path id to node slot
    std::optional<int64_t> announced_signal_id; // path id last named in the Aether
    const Signal *current_signal = nullptr;     // the signal being intercepted, switched or played
    std::vector<Connection> connections;        // eligible connection copies on the switchboard
    int64_t connection_index = 0;               // selected connection
    int64_t confirm_index = 0;                  // YES (0) or NO (1) on a confirmation prompt
    PlaybackKind playback_kind = PlaybackKind::none; // what the playback screen plays
    std::string playback_ref;                        // audio reference of the last stream
    uint64_t playback_started = 0;                   // tick at which the stream started
    bool playback_paused = false;                    // the stream is paused
    int64_t scroll = 0;                              // first row of the log and achievements
    std::string status;                              // the status message, empty when none
    uint64_t status_until = 0;                       // tick after which the status is cleared
    std::unique_ptr<AccessAudio> access;             // voice clips, effects, guides, environment
    std::unique_ptr<Beacon> beacon;                  // the target's own sound, access audio off
    std::unique_ptr<ScreenReader> screen_reader;     // speech of long texts
    std::string pending_screen_reader_announcement;  // text waiting for the voice to finish
    std::filesystem::path root;                      // the data root
    std::filesystem::path save_file;                 // where the story is saved
    FolderLock save_lock;                            // this copy's claim on the save's folder

    // The mixer the game plays through (a fake in tests).
    Mixer &mixer() { return *mixer_; }
};

} // namespace zanto
