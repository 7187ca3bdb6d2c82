// The one application object: it starts the platform, loads the story, owns the engine, the
// accessibility audio, the screen reader and one object per screen, and runs the frame loop that
// hands keys to the current screen, updates the game in a fixed order and draws the screen.
// Screens change in one place, go_to and its kin, which run the leaving and entering effects.
#pragma once

#include "audio/access_audio.h"
#include "audio/beacon.h"
#include "audio/gain_mixer.h"
#include "audio/geometry.h"
#include "audio/mixer.h"
#include "canvas/frame_clock.h"
#include "engine/content.h"
#include "engine/story_engine.h"
#include "engine/story_media.h"
#include "files/folder_lock.h"
#include "files/settings.h"
#include "game/controllers.h"
#include "game/field.h"
#include "game/key_bindings.h"
#include "game/screen.h"
#include "game/screen_state.h"
#include "game/story_folder.h"
#include "speech/screen_reader.h"

#include <SDL2/SDL.h>

#include <cstdint>
#include <deque>
#include <experimental/propagate_const>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace zanto {

class Canvas;

// How long a status message shows, in milliseconds.
inline constexpr uint64_t STATUS_DURATION_MS = 3000;

// How often the game looks whether a watched story's files changed, in milliseconds.
inline constexpr uint64_t STORY_LOOK_INTERVAL_MS = 1000;

// The effect that marks a failure as its message is shown and spoken.
inline constexpr const char *FAILURE_CUE = "failure";

// What differs between the real game and a test: where the data and the save file are, and
// the platform pieces that a test replaces with fakes.
struct GameSetup {
    std::filesystem::path root;      // the data root (data/, assets/)
    std::filesystem::path save_file; // where the story is saved
    // The folder of the story played (game_data.json and its companions); empty for the game's
    // own story in root/data. A story of its own finds its sounds as load_story_media says.
    std::filesystem::path story;
    // Whether the game reloads the story by itself when its files change.
    bool watch_story = false;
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
    // Where the player's settings are kept between starts; empty to keep them for this run.
    std::filesystem::path settings_file;
    // Hears what failed of the platform or the media while the game goes on without it: no
    // audio output, a sound or background file that cannot be used, speech that went away.
    // Each fault is told once. May be empty.
    std::function<void(const std::string &)> report;
};

// The real platform: the data where this program finds it, SDL's clock and keyboard,
// SDL2_mixer and speech-dispatcher, the font cache in the user's cache folder, and faults
// told on the error stream. Given a story folder, the game plays that story, watches its files
// and saves it apart (story_save_file).
GameSetup real_game_setup(const std::filesystem::path &story = {});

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
    // Handles one press, from a key or a controller button, by the global actions and the
    // current screen.
    void handle_press(const Press &press);
    // Advances the game by dt seconds, in the fixed order of the frame update.
    void update(double dt);
    // Draws the current screen and the status panel, then presents the canvas.
    void draw();

    // ---- Screen changes ----
    // Each change is queued and made once the screen that asked for it has finished, so a
    // screen's entry effects may ask for the next change without calling back into themselves.

    // Leaves the current screen for another one.
    void go_to(ScreenState next, Announce announce = Announce::yes);
    // Opens a screen over the current one, which it returns to when closed (help).
    void open_over(ScreenState next);
    // Closes the screen opened over another and returns to that one.
    void close_over();
    // Makes the changes asked for, oldest first, with those their entry effects ask for. The
    // frame loop does this after each event and each update.
    void make_screen_changes();
    // Shows a screen at once and as it is, without leaving or entering effects: for tests and
    // benchmarks that set up a screen's fields themselves.
    void show(ScreenState state) { screens_ = {state}; }
    // The screen shown now.
    ScreenState state() const { return screens_.back(); }
    // The screen beneath the one opened over it, if any.
    std::optional<ScreenState> screen_beneath() const;
    // The object of a screen.
    const Screen &screen(ScreenState state) const;
    // The sentence that tells the player where they are.
    std::string describe() const;

    // ---- Shared by the screens ----

    // Shows a message in the status panel for the given time, and has the screen reader say it.
    void status_message(const std::string &message, uint64_t duration_ms = STATUS_DURATION_MS);
    // The same for something that failed, marked by the failure cue.
    void failure_message(const std::string &message);
    // Speaks voice clips one after another, a display name's clip, or a text through the screen
    // reader (interrupting it); each becomes what "say again" repeats.
    void say(const std::vector<std::string> &clips);
    void say_name(const std::string &name);
    void say_text(const std::string &text);
    // Says a text as say_text does, even while screen-reader speech is switched off: the
    // settings, where it is switched back on, are always heard.
    void say_setting(const std::string &text);
    // Says again the last of those.
    void say_again();
    // The sound file of an audio reference, through the media manifest.
    std::optional<std::string> audio_path(const std::string &reference) const;
    // Tells of a media file the game goes on without, through the setup's report.
    void report(const std::string &fault) const {
        if (setup_.report)
            setup_.report(fault);
    }
    // Reads the story's files again and carries the story on in them: the receiver and the
    // story state stay where the new story still holds them, else the story starts again and the
    // game says why. A story that cannot be read is shown as a failure and the old one goes on.
    void reload_story();
    // Makes the settings take effect and keeps them in the settings file; a failure to write
    // shows in the status line and play goes on.
    void settings_changed();
    // Plays a sound once on the music stream: a sample of the conversations' volume.
    void play_music_sample(const std::string &reference);
    // Writes the story to the save file; a failure shows in the status line and play goes on.
    void save();
    // Whether the save file was there when last looked for, and looks again.
    bool save_exists() const { return save_exists_; }
    uint64_t save_checked_at() const { return save_checked_at_; }
    void refresh_save_presence();
    // Has the screen reader say a text once the voice clips now queued have finished.
    void say_after_voice(const std::string &text);
    // Speaks the pending screen-reader text once the voice clips have finished.
    void flush_screen_reader_announcement();
    // The clip key that speaks a display name, or nothing when it has no recording.
    static std::optional<std::string> name_clip(const std::string &name);
    // The millisecond clock.
    uint64_t now() const { return setup_.ticks(); }
    // Whether a key bound to the action, or a controller's d-pad button for it, is held now.
    bool action_held(Action action) const;

    // ---- Keys and controllers ----

    // Which keys stand for which action.
    const KeyBindings &key_bindings() const { return key_bindings_; }
    // Puts new key bindings in force and keeps them in the settings file.
    void set_key_bindings(KeyBindings bindings);
    // The game controllers plugged in.
    const Controllers &controllers() const { return controllers_; }
    // Switches game controllers on or off.
    void set_controller_enabled(bool enabled) { controllers_.set_enabled(enabled); }
    // The mixer the game plays through (a fake in tests).
    Mixer &mixer() { return *mixer_; }
    const Mixer &mixer() const { return *mixer_; }

    // ---- The field's signals, shared by the field, the guides and the screens ----

    // Brings node_positions in line with the engine's active signals.
    void sync_node_positions();
    // The slot of an active signal, placing newly active signals first.
    Point signal_position(const Signal &signal);
    // The signal within reach of the receiver, nearest first; sets focus_index to it.
    const Signal *near_signal();
    // The same without moving the focus.
    const Signal *targeted_signal() const;
    // Starts, keeps or stops the targeted signal's own looping sound.
    void play_beacon(const Signal *signal);

    // The display name of each unlocked achievement, in order of unlocking.
    std::vector<std::string> unlocked_achievement_names() const;
    // The switchboard's selected connection, if the index is in range.
    const Connection *selected_connection() const;

private:
    struct MediaSystem {
        MediaSystem();
        ~MediaSystem();
        MediaSystem(const MediaSystem &) = delete;
        MediaSystem &operator=(const MediaSystem &) = delete;
    };

    // A screen change waiting to be made.
    struct ScreenChange {
        enum class Kind { replace, open_over, close_over } kind;
        ScreenState next;
        Announce announce;
    };

    void handle_controller_event(const SDL_Event &event);
    void toggle_accessibility_audio();
    void toggle_fullscreen();
    // Reads the settings file, telling what could not be used in it.
    void load_settings();
    // Brings the volumes, the screen and the switches in line with the settings.
    void apply_settings(Announce announce);
    std::vector<GuideNode> guide_nodes();
    Screen &current_screen() { return *screen_objects_[static_cast<size_t>(state())]; }
    void make_screen_change(const ScreenChange &change);
    // Reloads the story when the setup watches it and its files changed since last looked at.
    void reload_changed_story();
    // Takes back a transmission under way before the story is reloaded, as leaving it would.
    void set_transmission_aside();
    // Where the player goes once the story was reloaded or started again.
    void return_after_reload(bool started_again);
    // The texts that stand in for the story's clips that have no sound: names and notes.
    void index_unvoiced_texts();
    // Has the screen reader say, once the clips are heard, the texts of the clips without sound.
    void speak_unvoiced(const std::vector<std::string> &clips);

    GameSetup setup_;                  // the platform this game runs on
    MediaSystem media_system_;         // SDL and SDL_ttf, alive as long as the game
    std::unique_ptr<GainMixer> mixer_; // the player's volumes, in front of the sound output
    bool save_exists_ = false;         // whether the save file was there when last looked for
    uint64_t save_checked_at_ = 0;     // tick of that look
    std::vector<std::unique_ptr<Screen>> screen_objects_; // one per ScreenState, in its order
    std::vector<ScreenState> screens_{ScreenState::menu}; // the screen shown last, over others
    std::deque<ScreenChange> screen_changes_;             // changes asked for, oldest first
    bool making_screen_changes_ = false; // changes are being made; new ones wait in line
    std::function<void()> say_again_;    // says the last announcement again; empty before one
    StoryLook story_look_;               // the story's files as last looked at
    uint64_t story_looked_at_ = 0;       // tick of that look
    std::unordered_map<std::string, std::string> unvoiced_texts_; // clip key to its words
    KeyBindings key_bindings_ = KeyBindings::defaults(); // which keys stand for which action
    Controllers controllers_;                            // the game controllers plugged in

    template <typename T> using Owned = std::experimental::propagate_const<std::unique_ptr<T>>;

public:
    // The game's state, public for the screens and their tests as the engine's fields are.
    Owned<Canvas> canvas;               // the window, the canvas, fonts, backgrounds, drawing kit
    FrameClock clock;                   // frame pacing
    bool restored_content = true;       // whether the restoration overlay was applied
    std::filesystem::path story_folder; // where the story's files are read from
    GameData data;                      // the story content
    StoryEngine engine;                 // the story's rules and state
    StoryMedia media;                   // audio reference to sound file
    int64_t menu_index = 0;             // selected main-menu option
    Settings settings;                  // the player's settings, as the settings file keeps them
    int64_t settings_index = 0;         // selected row of the settings
    bool running = true;                // the frame loop goes on while true
    Vec2 player = RECEIVER_START;       // the receiver's position
    int64_t focus_index = 0;            // index into the active signals that Tab moves from
    SlotMap node_positions;             // signal path id to node slot
    std::optional<int64_t> announced_signal_id; // path id last named in the Aether
    const Signal *current_signal = nullptr;     // the signal intercepted, switched or played
    std::vector<Connection> connections;        // eligible connection copies on the switchboard
    int64_t connection_index = 0;               // selected connection
    int64_t confirm_index = 0;                  // YES (0) or NO (1) on a confirmation prompt
    PlaybackKind playback_kind = PlaybackKind::none; // what the playback screen plays
    std::string playback_ref;                        // audio reference of the last stream
    uint64_t playback_started = 0;                   // tick at which the stream started
    bool playback_paused = false;                    // the stream is paused
    int64_t scroll = 0;                              // first row of the log and achievements
    int64_t binding_row = 0;                         // selected row of the key bindings
    bool awaiting_key = false;                       // the next key pressed is a new binding
    std::string status;                              // the status message, empty when none
    uint64_t status_until = 0;                       // tick after which the status is cleared
    Owned<AccessAudio> access;                       // voice clips, effects, guides, environment
    Owned<Beacon> beacon;                            // the target's own sound, access audio off
    Owned<ScreenReader> screen_reader;               // speech of long texts
    std::string pending_screen_reader_announcement;  // text waiting for the voice to finish
    std::filesystem::path root;                      // the data root
    std::filesystem::path save_file;                 // where the story is saved
    FolderLock save_lock;                            // this copy's claim on the save's folder
};

} // namespace zanto
