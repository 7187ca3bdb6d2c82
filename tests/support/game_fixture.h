// A whole game on fakes: a recording mixer and speech output, a clock the test advances, a
// keyboard the test holds keys on, and a small story in a scratch data root.
#pragma once

#include "fakes/recording_mixer.h"
#include "fakes/recording_speech.h"
#include "game/zanto_game.h"
#include "support/temp_dir.h"

#include <set>

namespace zanto::testing {

using fakes::RecordingMixer;

class GameFixture {
public:
    explicit GameFixture(bool audio_open = true) {
        std::filesystem::copy(std::filesystem::path(ZANTO_TEST_FIXTURES) / "tiny_root", dir_.path(),
                              std::filesystem::copy_options::recursive);
        GameSetup setup;
        setup.root = dir_.path();
        setup.save_file = dir_.path() / "savegame.json";
        setup.open_mixer = [this, audio_open] {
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
        game_ = std::make_unique<ZantoGame>(std::move(setup));
    }

    ZantoGame &game() { return *game_; }
    RecordingMixer &mixer() { return *mixer_; }
    RecordingSpeech &speech() { return *speech_; }
    const std::filesystem::path &root() const { return dir_.path(); }

    void advance(uint64_t ms) { now_ += ms; }
    uint64_t now() const { return now_; }

    // Presses and releases a key, as one frame's events.
    void press(SDL_Keycode key, bool repeat = false) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.keysym.sym = key;
        event.key.repeat = repeat ? 1 : 0;
        game_->handle_event(event);
        event.type = SDL_KEYUP;
        game_->handle_event(event);
    }

    // One frame after the events: the update with a sixtieth of a second.
    void frame() {
        advance(16);
        game_->update(0.016);
    }

    // The clips the voice channel has started, in order.
    std::vector<std::string> voice() const { return mixer_->keys(AccessAudio::VOICE_CHANNEL); }

private:
    TempDir dir_;
    uint64_t now_ = 1000;
    std::set<SDL_Scancode> held_;
    RecordingMixer *mixer_ = nullptr;
    RecordingSpeech *speech_ = nullptr;
    std::unique_ptr<ZantoGame> game_;
};

} // namespace zanto::testing
