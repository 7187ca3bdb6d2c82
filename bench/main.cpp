// Runs the frame benchmarks and reports how many frames were measured, so that an
// instruction count collected inside run_frame divides into a count per frame.
#include "frame_bench.h"

#include <cstdio>

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::fprintf(stderr, "frames measured: %ld\n", zanto::bench::frames_measured());
    return 0;
}
