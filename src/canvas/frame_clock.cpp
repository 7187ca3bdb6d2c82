/*
 * FrameClock measures every frame from last_tick_, which the constructor, tick and lap all reset.
 */
#include "canvas/frame_clock.h"

namespace zanto {

FrameClock::FrameClock(Ticks ticks, Sleep sleep)
    : ticks_(std::move(ticks)), sleep_(std::move(sleep)), last_tick_(ticks_()) {}

uint64_t FrameClock::tick(int fps) {
    // Frame length in whole milliseconds, rounded up so 60 fps is never exceeded.
    const uint64_t frame_ms = (1000 + static_cast<uint64_t>(fps) - 1) / static_cast<uint64_t>(fps);
    uint64_t now = ticks_();
    // Loops because a sleep may end early.
    while (now - last_tick_ < frame_ms) {
        sleep_(static_cast<uint32_t>(frame_ms - (now - last_tick_)));
        now = ticks_();
    }
    const uint64_t elapsed = now - last_tick_;
    last_tick_ = now;
    return elapsed;
}

uint64_t FrameClock::lap() {
    const uint64_t now = ticks_();
    const uint64_t elapsed = now - last_tick_;
    last_tick_ = now;
    return elapsed;
}

} // namespace zanto
