// Frames drawn on a headless canvas, timed by Google Benchmark and counted by callgrind.
// A case is a drawing function; registering it measures it at the canvas size (presented
// as a direct copy) and at 1280 x 720 (presented scaled), each frame ending with present().
#pragma once

#include "game/canvas.h"

#include <benchmark/benchmark.h>
#include <functional>
#include <string>

namespace zanto::bench {

// Draws one frame's content on the canvas (presenting is added by the benchmark).
using DrawFrame = std::function<void(Canvas &)>;

// Registers the case under name/1024x576 and name/1280x720.
void register_frame_case(const std::string &name, DrawFrame draw);

// The canvas shared by every case: a headless window over a scratch data root that holds
// generated backgrounds. Built on first use.
Canvas &bench_canvas();

// One measured frame: draw, then present. callgrind_frame.sh collects only inside it.
void run_frame(const DrawFrame &draw, Canvas &canvas);

// Frames measured so far, for the per-frame instruction count.
long frames_measured();

} // namespace zanto::bench
