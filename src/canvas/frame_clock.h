// Paces the frame loop: each tick waits until a frame's worth of time has passed since the
// previous one, sleeping rather than spinning, and says how long the frame really took.
#pragma once

#include <cstdint>
#include <functional>

namespace zanto {

// The longest step of game time one frame may take, so a stall never throws the receiver.
inline constexpr double MAX_FRAME_SECONDS = 0.05;
// The most frames drawn per second.
inline constexpr int FRAMES_PER_SECOND = 60;

// The game time of a frame that took the given milliseconds.
inline double frame_seconds(uint64_t elapsed_ms) {
    const double seconds = static_cast<double>(elapsed_ms) / 1000.0;
    return seconds < MAX_FRAME_SECONDS ? seconds : MAX_FRAME_SECONDS;
}

class FrameClock {
public:
    using Ticks = std::function<uint64_t()>;
    using Sleep = std::function<void(uint32_t ms)>;

    // Starts counting now.
    FrameClock(Ticks ticks, Sleep sleep);

    // Waits until at least 1000/fps ms have passed since the previous tick (or since the clock
    // was made) and returns the milliseconds that did pass.
    uint64_t tick(int fps);
    // Returns the milliseconds since the previous tick (or since the clock was made) at once,
    // counting them as a tick: for a first frame that should not wait.
    uint64_t lap();

private:
    Ticks ticks_;        // the millisecond clock
    Sleep sleep_;        // gives the processor away
    uint64_t last_tick_; // when the previous tick returned
};

} // namespace zanto
