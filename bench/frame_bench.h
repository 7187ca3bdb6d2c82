// Frames timed by Google Benchmark and counted by callgrind, on the headless video driver.
// A case is measured twice: with its window at the canvas size (presented as a direct copy)
// and at 1280 x 720 (presented scaled). Each measured frame runs inside run_frame, the one
// function callgrind_frame.sh collects.
#pragma once

#include "canvas/canvas.h"

#include <benchmark/benchmark.h>
#include <functional>
#include <string>

namespace zanto::bench {

// A case: the canvas whose window gets sized, and one whole frame (drawing and presenting).
struct FrameCase {
    std::function<Canvas &()> canvas; // called once before measuring; may build things
    std::function<void()> frame;      // draws the frame and presents it
};

// Registers the case under name/1024x576 and name/1280x720.
void register_frame_case(const std::string &name, FrameCase frame_case);

// Registers a case that draws on the shared bench canvas, then presents it.
void register_canvas_case(const std::string &name, std::function<void(Canvas &)> draw);

// The shared bench canvas: a headless window over a scratch data root holding generated
// backgrounds. SDL video and SDL2_ttf are started with it; built on first use.
Canvas &bench_canvas();

// One measured frame.
void run_frame(const std::function<void()> &frame);

// Frames measured so far, for the per-frame instruction count.
long frames_measured();

} // namespace zanto::bench
