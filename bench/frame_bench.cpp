/*
 * Builds one headless canvas shared by every frame case, over a scratch data root filled with
 * generated backgrounds, and registers each case twice, once per window size. A measurement sizes
 * the window, draws one unmeasured frame, then passes each timed frame through run_frame, which
 * counts it. The platform is built on the first call to bench_canvas and torn down at process
 * exit.
 */
#include "frame_bench.h"

#include <SDL2/SDL_image.h>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>

namespace zanto::bench {
namespace {

long frames = 0;

// Writes every background as a smooth gradient at a size of its own, so loading scales them.
void write_backgrounds(const std::filesystem::path &images) {
    std::filesystem::create_directories(images);
    int tint = 0;
    for (const char *name : BACKGROUND_NAMES) {
        SurfacePtr image{SDL_CreateRGBSurfaceWithFormat(0, 1920, 1080, 32, SDL_PIXELFORMAT_RGB888)};
        for (int y = 0; y < image->h; ++y) {
            auto *row =
                reinterpret_cast<Uint32 *>(static_cast<Uint8 *>(image->pixels) + y * image->pitch);
            for (int x = 0; x < image->w; ++x) {
                // Red is x / 16 plus the tint and wraps through the Uint8 cast: at x = 1919 with
                // tint 180 it is 119 + 180 = 299, stored as 43. Green reaches 134 at y = 1079.
                row[x] = SDL_MapRGB(image->format, static_cast<Uint8>(x / 16 + tint),
                                    static_cast<Uint8>(y / 8), 40);
            }
        }
        tint += 60;
        const std::string file = (images / (std::string{name} + ".png")).string();
        if (IMG_SavePNG(image.get(), file.c_str()) != 0) {
            throw std::runtime_error("Could not write " + file);
        }
    }
}

struct Platform {
    Platform() {
        SDL_setenv("SDL_VIDEODRIVER", "dummy", 0);
        if (SDL_Init(SDL_INIT_VIDEO) != 0 || TTF_Init() != 0) {
            throw std::runtime_error(std::string{"SDL: "} + SDL_GetError());
        }
        // The performance counter in the folder name gives each run a scratch root of its own.
        root = std::filesystem::temp_directory_path() /
               ("zanto-bench-" + std::to_string(SDL_GetPerformanceCounter()));
        write_backgrounds(root / "assets" / "images");
        canvas = std::make_unique<Canvas>(root);
    }
    ~Platform() {
        // The canvas goes first, while SDL and SDL_ttf are still running, and only then are its
        // files removed and the libraries shut down.
        canvas.reset();
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
        TTF_Quit();
        SDL_Quit();
    }
    std::filesystem::path root;
    std::unique_ptr<Canvas> canvas;
};

void resize_window(Canvas &canvas, int width, int height) {
    SDL_SetWindowSize(canvas.screen(), width, height);
    // Pumping events lets SDL handle the resize before the first frame is drawn at the new size.
    SDL_PumpEvents();
}

void measure(benchmark::State &state, const FrameCase &frame_case, int width, int height) {
    resize_window(frame_case.canvas(), width, height);
    // A warm-up frame outside the measurement fills the caches, as the frame before would.
    frame_case.frame();
    for (auto _ : state) {
        run_frame(frame_case.frame);
    }
}

} // namespace

Canvas &bench_canvas() {
    static Platform platform;
    return *platform.canvas;
}

// Kept out of line so that a profiler collecting by function name always finds it as a function of
// its own.
__attribute__((noinline)) void run_frame(const std::function<void()> &frame) {
    frame();
    ++frames;
}

long frames_measured() {
    return frames;
}

void register_frame_case(const std::string &name, FrameCase frame_case) {
    struct Size {
        int width, height;
    };
    for (Size size : {Size{WIDTH, HEIGHT}, Size{1280, 720}}) {
        const std::string label =
            name + "/" + std::to_string(size.width) + "x" + std::to_string(size.height);
        // The lambda captures the case and size by value, so each registered benchmark keeps its
        // own copy after the loop ends.
        benchmark::RegisterBenchmark(label.c_str(), [frame_case, size](benchmark::State &state) {
            measure(state, frame_case, size.width, size.height);
        })->Unit(benchmark::kMicrosecond);
    }
}

void register_canvas_case(const std::string &name, std::function<void(Canvas &)> draw) {
    register_frame_case(name, {bench_canvas, [draw] {
                                   Canvas &canvas = bench_canvas();
                                   draw(canvas);
                                   canvas.present();
                               }});
}

} // namespace zanto::bench
