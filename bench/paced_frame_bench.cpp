// Frames of the game as it runs at 60 frames per second: its clock moves a frame's time before
// each frame, so the Aether's rings pulse as a player sees them and a still screen stays
// still. 60 frames (one second of play) per case, on the shipped story and backgrounds.
#include "bench_game.h"
#include "frame_bench.h"

namespace zanto::bench {
namespace {

constexpr int MEASURED_FRAMES = 60;
constexpr uint64_t FRAME_MS = 1000 / FRAMES_PER_SECOND;

uint64_t game_clock_ms = 0;

ZantoGame &paced_game() {
    static ZantoGame *game =
        make_bench_game([] { return game_clock_ms; }, "zanto-paced-bench-save.json");
    return *game;
}

// Four signals of the shipped story on the field, the receiver between them.
void four_signals(ZantoGame &game) {
    put_four_signals_on_field(game);
    game.player = {512.0, 300.0};
}

void main_menu(ZantoGame &game) {
    game.show(ScreenState::menu);
}

void paced_frame() {
    ZantoGame &game = paced_game();
    game_clock_ms += FRAME_MS;
    game.update(static_cast<double>(FRAME_MS) / 1000.0);
    game.draw();
}

void register_paced_case(const std::string &name, void (*set_up)(ZantoGame &)) {
    for (SDL_Point size : {SDL_Point{WIDTH, HEIGHT}, SDL_Point{1280, 720}}) {
        const std::string label =
            name + "/" + std::to_string(size.x) + "x" + std::to_string(size.y);
        benchmark::RegisterBenchmark(label.c_str(),
                                     [set_up, size](benchmark::State &state) {
                                         ZantoGame &game = paced_game();
                                         set_up(game);
                                         SDL_SetWindowSize(game.canvas->screen(), size.x, size.y);
                                         SDL_PumpEvents();
                                         paced_frame(); // the first frame is drawn whole
                                         for (auto _ : state) {
                                             run_frame(paced_frame);
                                         }
                                     })
            ->Iterations(MEASURED_FRAMES)
            ->Unit(benchmark::kMicrosecond);
    }
}

const bool paced_frames_registered = (register_paced_case("PacedAetherFrame", four_signals),
                                      register_paced_case("PacedMenuFrame", main_menu), true);

} // namespace
} // namespace zanto::bench
