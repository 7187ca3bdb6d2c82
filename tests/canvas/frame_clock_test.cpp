/*
 * Tests frame_seconds, which turns a frame's milliseconds into seconds capped at 0.05, and
 * FrameClock's tick. FakeTime gives the clock a counter and a sleep that records each wait.
 */
#include "canvas/frame_clock.h"

#include <gtest/gtest.h>

#include <vector>

namespace zanto {
namespace {

TEST(FrameSeconds, CapsLongFramesAtAFiftiethOfASecond) {
    struct Case {
        uint64_t elapsed_ms;
        double seconds;
    };
    for (const Case &c : {Case{0, 0.0}, Case{16, 0.016}, Case{17, 0.017}, Case{50, 0.05},
                          Case{51, 0.05}, Case{300, 0.05}, Case{60000, 0.05}})
        EXPECT_DOUBLE_EQ(frame_seconds(c.elapsed_ms), c.seconds) << c.elapsed_ms;
}

class FakeTime {
public:
    uint64_t now = 5000;
    std::vector<uint32_t> sleeps;

    FrameClock clock() {
        return FrameClock([this] { return now; },
                          [this](uint32_t ms) {
                              sleeps.push_back(ms);
                              // Moving the counter on by each sleep makes the wait count toward
                              // the frame, as real time would.
                              now += ms;
                          });
    }
};

TEST(FrameClock, SleepsOutTheRestOfAShortFrame) {
    FakeTime time;
    FrameClock clock = time.clock();
    time.now += 5;
    // Of a 17 ms frame at 60 per second, 5 ms have passed, so tick sleeps the remaining 12 and
    // reports 17.
    EXPECT_EQ(clock.tick(60), 17u);
    EXPECT_EQ(time.sleeps, std::vector<uint32_t>{12});
}

TEST(FrameClock, ReportsALongFrameWithoutSleeping) {
    FakeTime time;
    FrameClock clock = time.clock();
    time.now += 300;
    EXPECT_EQ(clock.tick(60), 300u) << "the first frame counts from the clock's creation";
    EXPECT_TRUE(time.sleeps.empty());
    time.now += 20;
    // This frame is counted from the previous tick, not from the clock's creation.
    EXPECT_EQ(clock.tick(60), 20u);
}

} // namespace
} // namespace zanto
