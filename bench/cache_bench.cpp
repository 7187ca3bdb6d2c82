// What a start pays for the caches: reading a canvas-sized background copy back (with its
// pixel checksum), writing one, and checking the font cache's seal.
#include "canvas/fitted_picture_cache.h"
#include "files/checksum.h"
#include "support/temp_dir.h"

#include <benchmark/benchmark.h>

#include <sys/stat.h>

namespace {

constexpr SDL_Point CANVAS{1024, 576};
constexpr Uint32 FORMAT = SDL_PIXELFORMAT_ARGB8888;

// A source picture file and a cache folder holding its canvas-sized copy.
struct KeptCopy {
    zanto::testing::TempDir dir;
    std::filesystem::path source = dir.write("picture.png", "stands for the picture's file");
    zanto::FittedPictureCache cache{dir.path() / "cache"};
    zanto::SurfacePtr fitted{SDL_CreateRGBSurfaceWithFormat(0, CANVAS.x, CANVAS.y, 32, FORMAT)};
    struct stat status {};

    KeptCopy() {
        stat(source.c_str(), &status);
        cache.store(source, status, *fitted);
    }
};

void BM_FittedCopyRead(benchmark::State &state) {
    const KeptCopy kept;
    for (auto _ : state) {
        benchmark::DoNotOptimize(kept.cache.load(kept.source, FORMAT, CANVAS));
    }
}
BENCHMARK(BM_FittedCopyRead)->Unit(benchmark::kMicrosecond);

void BM_FittedCopyWrite(benchmark::State &state) {
    const KeptCopy kept;
    for (auto _ : state) {
        benchmark::DoNotOptimize(kept.cache.store(kept.source, kept.status, *kept.fitted));
    }
}
BENCHMARK(BM_FittedCopyWrite)->Unit(benchmark::kMicrosecond);

void BM_ChecksumOfACanvas(benchmark::State &state) {
    const std::string pixels(std::size_t{CANVAS.x} * CANVAS.y * 4, '\x5a');
    for (auto _ : state) {
        benchmark::DoNotOptimize(zanto::checksum(pixels));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * pixels.size()));
}
BENCHMARK(BM_ChecksumOfACanvas)->Unit(benchmark::kMicrosecond);

} // namespace
