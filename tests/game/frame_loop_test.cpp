/*
 * Tests frame timing. frame_seconds turns elapsed milliseconds into a time step capped at a
 * fiftieth of a second. FrameClock paces frames through an injected clock and an injected sleep.
 * FakeTime supplies both as lambdas bound to itself, so each requested sleep is recorded and also
 * moves the fake time forward. The file also checks data lookup for a program in bin with its data
 * under share/zanto, and the restored-content switch.
 */
#include "game/data_places.h"
#include "game/frame_clock.h"
#include "game/zanto_game.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <vector>

namespace zanto {
namespace {

TEST(FrameSeconds, CapsLongFramesAtAFiftiethOfASecond) {
    struct Case {
        uint64_t elapsed_ms;
        double seconds;
    };
    // Up to 50 ms the time passes through unchanged in seconds. From 51 ms on, even a whole
    // minute, it is capped at 0.05, so one stall cannot move the game further than a normal long
    // frame.
    for (const Case &c : {Case{0, 0.0}, Case{16, 0.016}, Case{17, 0.017}, Case{50, 0.05},
                          Case{51, 0.05}, Case{300, 0.05}, Case{60000, 0.05}})
        EXPECT_DOUBLE_EQ(frame_seconds(c.elapsed_ms), c.seconds) << c.elapsed_ms;
}

class FakeTime {
public:
    uint64_t now = 5000;
    std::vector<uint32_t> sleeps;

    // The lambdas capture this, so the FakeTime must outlive the clock. A copy of FakeTime would
    // not see the clock's calls.
    FrameClock clock() {
        return FrameClock([this] { return now; },
                          [this](uint32_t ms) {
                              sleeps.push_back(ms);
                              now += ms;
                          });
    }
};

TEST(FrameClock, SleepsOutTheRestOfAShortFrame) {
    FakeTime time;
    FrameClock clock = time.clock();
    time.now += 5;
    // At 60 frames a second the frame is 17 ms. With 5 ms already gone, the clock sleeps 12 and
    // reports the whole 17.
    EXPECT_EQ(clock.tick(60), 17u);
    EXPECT_EQ(time.sleeps, std::vector<uint32_t>{12});
}

TEST(FrameClock, ReportsALongFrameWithoutSleeping) {
    FakeTime time;
    FrameClock clock = time.clock();
    time.now += 300;
    EXPECT_EQ(clock.tick(60), 300u) << "the first frame counts from the clock's creation";
    EXPECT_TRUE(time.sleeps.empty());
    // A frame longer than 17 ms gets no sleep. The second tick counts only the 20 ms since the
    // first tick.
    time.now += 20;
    EXPECT_EQ(clock.tick(60), 20u);
}

TEST(DataPlaces, InstalledCopyBesideTheProgramWinsOverTheSourceTree) {
    testing::TempDir prefix;
    const auto executable = prefix.path() / "bin" / "zanto";
    EXPECT_FALSE(data_places_for(executable).packaged);
    EXPECT_EQ(data_places_for(executable).root,
              std::filesystem::weakly_canonical(ZANTO_SOURCE_DATA_ROOT));

    // Here the program is at prefix/bin/zanto and the installed copy at
    // prefix/share/zanto/zanto_port.
    prefix.write("share/zanto/zanto_port/data/game_data.json", "{}");
    const DataPlaces installed = data_places_for(executable);
    EXPECT_TRUE(installed.packaged);
    EXPECT_EQ(installed.root, prefix.path() / "share" / "zanto" / "zanto_port");
}

TEST(RestoredContentSwitch, OnlyExactlyZeroSwitchesTheOverlayOff) {
    struct Case {
        const char *value; // nullptr: unset
        bool overlay;
    };
    for (const Case &c : {Case{nullptr, true}, Case{"0", false}, Case{"", true}, Case{"1", true},
                          Case{"false", true}, Case{"no", true}, Case{" 0", true}, Case{"0 ", true},
                          Case{"00", true}}) {
        if (c.value == nullptr)
            unsetenv("ZANTO_RESTORED_CONTENT");
        else
            setenv("ZANTO_RESTORED_CONTENT", c.value, 1);
        EXPECT_EQ(restored_content_from_environment(), c.overlay)
            << (c.value == nullptr ? "unset" : c.value);
    }
    unsetenv("ZANTO_RESTORED_CONTENT");
}

} // namespace
} // namespace zanto
