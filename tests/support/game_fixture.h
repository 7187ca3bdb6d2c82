// A whole game on fakes: a recording mixer and speech output, a clock the test advances, a
// keyboard the test holds keys on, and a story: the small one in a scratch data root, one the
// test writes there, or the shipped story with its generated media.
#pragma once

#include "audio/sdl_mixer.h"
#include "fakes/recording_mixer.h"
#include "fakes/recording_speech.h"
#include "game/zanto_game.h"
#include "support/temp_dir.h"

#include <set>

namespace zanto::testing {

using fakes::RecordingMixer;

// Which story a fixture plays and on what sound output.
struct FixtureOptions {
    bool audio_open = true;
    bool shipped_story = false; // the shipped story and media instead of the small story
    std::string story_json;     // when not empty, replaces the small story's game_data.json
    // Changes the scratch data root before the game starts, when given.
    std::function<void(const std::filesystem::path &root)> prepare_root = nullptr;
    // SDL2_mixer on SDL's silent output instead of the recording mixer (mixer() is then unusable).
    bool sdl_mixer = false;
    // A story of its own in this folder below the scratch root, played as `zanto --data` plays
    // it, when not empty; watched for changes when watch_story is set.
    std::string story_folder = "";
    bool watch_story = false;
};

class GameFixture {
public:
    explicit GameFixture(bool audio_open = true)
        : GameFixture(FixtureOptions{audio_open, false, ""}) {}

    explicit GameFixture(const FixtureOptions &options) {
        std::filesystem::copy(std::filesystem::path(ZANTO_TEST_FIXTURES) / "tiny_root", dir_.path(),
                              std::filesystem::copy_options::recursive);
        if (!options.story_json.empty())
            dir_.write("data/game_data.json", options.story_json);
        if (options.prepare_root)
            options.prepare_root(dir_.path());
        const bool audio_open = options.audio_open;
        const bool sdl_mixer = options.sdl_mixer;
        GameSetup setup;
        setup.root =
            options.shipped_story ? std::filesystem::path(ZANTO_SOURCE_DATA_ROOT) : dir_.path();
        setup.save_file = dir_.path() / "savegame.json";
        if (!options.story_folder.empty())
            setup.story = dir_.path() / options.story_folder;
        setup.watch_story = options.watch_story;
        setup.open_mixer = [this, audio_open, sdl_mixer]() -> std::unique_ptr<Mixer> {
            if (sdl_mixer)
                return std::make_unique<SdlMixer>();
            auto mixer = std::make_unique<RecordingMixer>(audio_open);
            mixer_ = mixer.get();
            return mixer;
        };
        setup.open_speech = [this] {
            auto speech = std::make_unique<RecordingSpeech>();
            speech_ = speech.get();
            return speech;
        };
        setup.ticks = [this] { return now_; };
        setup.sleep = [this](uint32_t ms) { now_ += ms; };
        setup.key_held = [this](SDL_Scancode key) { return held_.count(key) != 0; };
        setup.restored_content = true;
        setup.settings_file = settings_file();
        setup.report = [this](const std::string &fault) { reports_.push_back(fault); };
        game_ = std::make_unique<ZantoGame>(std::move(setup));
    }

    ZantoGame &game() { return *game_; }
    RecordingMixer &mixer() { return *mixer_; }
    RecordingSpeech &speech() { return *speech_; }
    const std::filesystem::path &root() const { return dir_.path(); }
    // Where this game keeps its settings: in the scratch folder, written before the game starts
    // by prepare_root when a test wants some.
    std::filesystem::path settings_file() const { return dir_.path() / "config" / "settings.json"; }
    // What the game said failed, in order.
    const std::vector<std::string> &reports() const { return reports_; }

    void advance(uint64_t ms) { now_ += ms; }
    uint64_t now() const { return now_; }

    // Holds a key down for the movement of the following frames, or lets it go.
    void hold(SDL_Scancode key) { held_.insert(key); }
    void release(SDL_Scancode key) { held_.erase(key); }

    // Presses and releases a key, as one frame's events.
    void press(SDL_Keycode key, bool repeat = false, Uint16 modifiers = KMOD_NONE) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.keysym.sym = key;
        event.key.keysym.mod = modifiers;
        event.key.repeat = repeat ? 1 : 0;
        game_->handle_event(event);
        event.type = SDL_KEYUP;
        game_->handle_event(event);
    }

    // Hands the game the events SDL has waiting, as the frame loop does: a virtual
    // controller's buttons, sticks and plugging in and out.
    void pump_events() {
        SDL_Event event;
        while (SDL_PollEvent(&event))
            game_->handle_event(event);
    }

    // One frame after the events: the update with a sixtieth of a second.
    void frame() {
        advance(16);
        game_->update(0.016);
    }

    // The clips the voice channel has started, in order.
    std::vector<std::string> voice() const { return mixer_->keys(AccessAudio::VOICE_CHANNEL); }

    // Lets the voice speak out: each clip playing or queued ends in turn, over as many frames.
    void finish_voice() {
        for (int guard = 0; guard < 64 && !game_->access->voice_idle(); ++guard) {
            mixer_->finish(AccessAudio::VOICE_CHANNEL);
            frame();
        }
    }

private:
    TempDir dir_;
    uint64_t now_ = 1000;
    std::set<SDL_Scancode> held_;
    RecordingMixer *mixer_ = nullptr;
    RecordingSpeech *speech_ = nullptr;
    std::vector<std::string> reports_;
    std::unique_ptr<ZantoGame> game_;
};

} // namespace zanto::testing
