// The whole game as the frame benchmarks run it: on the shipped story and backgrounds, a closed
// recording mixer (sound calls cost what they cost without a device) and silent speech, with
// the clock the benchmark chooses. Each game lives until the process ends: taking SDL down
// under the other cases' canvas would break them.
#pragma once

#include "fakes/recording_mixer.h"
#include "fakes/recording_speech.h"
#include "game/zanto_game.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace zanto::bench {

inline ZantoGame *make_bench_game(std::function<uint64_t()> ticks, const std::string &save_name) {
    SDL_setenv("SDL_VIDEODRIVER", "dummy", 0);
    GameSetup setup;
    setup.root = ZANTO_SOURCE_DATA_ROOT;
    setup.save_file = std::filesystem::temp_directory_path() / save_name;
    setup.open_mixer = [] { return std::make_unique<fakes::RecordingMixer>(false); };
    setup.open_speech = [] { return std::make_unique<RecordingSpeech>(); };
    setup.ticks = std::move(ticks);
    setup.sleep = [](uint32_t) {};
    setup.key_held = [](SDL_Scancode) { return false; };
    return new ZantoGame(std::move(setup));
}

// The first four signals of the shipped story that are not hijacks on the field of the Aether.
inline void put_four_signals_on_field(ZantoGame &game) {
    game.engine.reset();
    StoryState story = game.engine.state();
    story.queued_hijack = nullptr;
    story.active.clear();
    for (const Signal &signal : game.data.signals)
        if (!signal.hijack && story.active.size() < ACTIVE_LIMIT)
            story.active.push_back(&signal);
    game.engine.set_state(story);
    game.node_positions.clear();
    game.show(ScreenState::aether);
}

} // namespace zanto::bench
