// Whole frames of the game itself, update and draw with presentation, on the shipped story and
// backgrounds: the busiest screens the game has, each with a status message showing.
#include "fakes/recording_mixer.h"
#include "fakes/recording_speech.h"
#include "frame_bench.h"
#include "game/zanto_game.h"

namespace zanto::bench {
namespace {

// The game on a closed mixer, so sound calls cost what they cost without a device. It lives
// until the process ends: taking SDL down under the other cases' canvas would break them.
ZantoGame &bench_game() {
    static ZantoGame *game = [] {
        SDL_setenv("SDL_VIDEODRIVER", "dummy", 0);
        GameSetup setup;
        setup.root = ZANTO_SOURCE_DATA_ROOT;
        setup.save_file = std::filesystem::temp_directory_path() / "zanto-bench-save.json";
        setup.open_mixer = [] { return std::make_unique<fakes::RecordingMixer>(false); };
        setup.open_speech = [] { return std::make_unique<RecordingSpeech>(); };
        setup.ticks = [] { return SDL_GetTicks64(); };
        setup.sleep = [](uint32_t) {};
        setup.key_held = [](SDL_Scancode) { return false; };
        return new ZantoGame(std::move(setup));
    }();
    return *game;
}

FrameCase game_case(ScreenState state) {
    return {[state]() -> Canvas & {
                ZantoGame &game = bench_game();
                game.state = state;
                return *game.canvas;
            },
            [] {
                ZantoGame &game = bench_game();
                game.status_message("Accessibility audio on");
                game.update(1.0 / 60.0);
                game.draw();
            }};
}

const bool registered = (register_frame_case("GameMenuFrame", game_case(ScreenState::menu)),
                         register_frame_case("GameHelpFrame", game_case(ScreenState::help)), true);

} // namespace
} // namespace zanto::bench
