/*
 * Drives AccessAudio frame by frame, with the receiver at the canvas centre and signals placed
 * around it. It covers the two guide tones, the ambient and proximity loops, the lock-on chirps
 * and the lowering of the loops under speech. Each check reads the recording mixer's channel
 * volumes, its plays or its call log. The clock moves only when a test sets now_ms, which the
 * fixture's tick function returns.
 */
#include "access_audio_fixture.h"

#include <gmock/gmock.h>

#include <ostream>

#include <algorithm>
#include <vector>

namespace zanto::testing {
namespace {

using ::testing::ElementsAre;

constexpr int HORIZONTAL = AccessAudio::HORIZONTAL_CHANNEL;
constexpr int VERTICAL = AccessAudio::VERTICAL_CHANNEL;
constexpr int AMBIENT = AccessAudio::AMBIENT_CHANNEL;
constexpr int PROXIMITY = AccessAudio::PROXIMITY_CHANNEL;
// CENTRE is the same point that signal_at adds its offsets to, so dx and dy are the signal's
// offset from the receiver.
constexpr Vec2 CENTRE{512.0, 288.0};

// A signal placed relative to the receiver at the canvas centre.
GuideNode signal_at(std::int64_t path_id, int dx, int dy) {
    return {path_id, {512 + dx, 288 + dy}};
}

struct Stereo {
    double left;
    double right;
};

void expect_volume(const fakes::RecordingMixer &mixer, int channel, Stereo expected) {
    const auto &volume = mixer.channel(channel).volume;
    EXPECT_NEAR(volume.left, expected.left, 1e-9) << "channel " << channel << " left";
    EXPECT_NEAR(volume.right, expected.right, 1e-9) << "channel " << channel << " right";
}

// Proximity noise for a signal 140 px to one side: closeness 190/330, pan 140/330.
constexpr Stereo LEFT_140{0.256315663737717, 0.17476067982117072};
// A signal on the right mirrors one on the left, so the two channels swap.
constexpr Stereo RIGHT_140{LEFT_140.right, LEFT_140.left};

struct VolumeCase {
    const char *name;
    std::vector<GuideNode> nodes;
    Stereo horizontal;
    Stereo vertical;
    Stereo proximity;

    // Printing only the name keeps failure messages readable instead of dumping the struct's
    // bytes.
    friend void PrintTo(const VolumeCase &test_case, std::ostream *out) { *out << test_case.name; }
};

class GuideAndProximityVolumes : public AccessAudioTest,
                                 public ::testing::WithParamInterface<VolumeCase> {};

// All four loops are expected to be playing even when a case gives them zero volume. The ambient
// loop is expected at 0.32 whatever the signals are.
TEST_P(GuideAndProximityVolumes, FollowTheNearestSignal) {
    const VolumeCase &frame = GetParam();
    access.update_guides(CENTRE, frame.nodes, true);
    access.update_environment(CENTRE, frame.nodes, true);

    expect_volume(mixer, HORIZONTAL, frame.horizontal);
    expect_volume(mixer, VERTICAL, frame.vertical);
    expect_volume(mixer, PROXIMITY, frame.proximity);
    expect_volume(mixer, AMBIENT, {0.32, 0.32});
    for (const auto &[channel, key] : {std::pair{HORIZONTAL, "horizlock"},
                                       {VERTICAL, "vertical"},
                                       {AMBIENT, "aether"},
                                       {PROXIMITY, "brown_noise"}}) {
        ASSERT_TRUE(mixer.channel(channel).playing()) << key << " loops even when silent";
        EXPECT_EQ(mixer.channel(channel).current->key, key);
        EXPECT_TRUE(mixer.channel(channel).current->loop);
    }
}

// NearestOfSeveral lists the far signal first, yet the one 140 px away decides the pan. In the two
// tie cases the signals are equally near, so the earlier node in the list wins and swapping the
// order swaps the channels. At 400 px to the right both the horizontal tone and the proximity
// noise are silent, while the vertical tone stays at 0.55 because dy is 0.
INSTANTIATE_TEST_SUITE_P(
    Table, GuideAndProximityVolumes,
    ::testing::Values(
        VolumeCase{"OnTheSlot", {signal_at(1, 0, 0)}, {0.55, 0.55}, {0.55, 0.55}, {0.62, 0.62}},
        VolumeCase{"Left140", {signal_at(1, -140, 0)}, {0.275, 0.165}, {0.55, 0.55}, LEFT_140},
        VolumeCase{"Right140", {signal_at(1, 140, 0)}, {0.165, 0.275}, {0.55, 0.55}, RIGHT_140},
        VolumeCase{"Left70",
                   {signal_at(1, -70, 0)},
                   {0.4125, 0.33},
                   {0.55, 0.55},
                   {0.4233764942577912, 0.35602114289859715}},
        VolumeCase{"Left165",
                   {signal_at(1, -165, 0)},
                   {0.55 * 115 / 280, 0.55 * 115 / 280 * 0.52857142857142857},
                   {0.55, 0.55},
                   {0.2045237261697986, 0.12782732885612413}},
        VolumeCase{"StraightBelowCountsAsRight",
                   {signal_at(1, 0, 140)},
                   {0.55, 0.55},
                   {0.275, 0.275},
                   {0.256315663737717, 0.256315663737717}},
        VolumeCase{"StraightAbove100",
                   {signal_at(1, 0, -100)},
                   {0.55, 0.55},
                   {0.55 * 180 / 280, 0.55 * 180 / 280},
                   {0.34796368649569054, 0.34796368649569054}},
        VolumeCase{"Right400IsSilent", {signal_at(1, 400, 0)}, {0, 0}, {0.55, 0.55}, {0, 0}},
        VolumeCase{"DiagonalBeyondProximityRange",
                   {signal_at(1, 198, 264)},
                   {0.55 * 82 / 280 * 0.43428571428571428, 0.55 * 82 / 280},
                   {0.55 * 16 / 280, 0.55 * 16 / 280},
                   {0, 0}},
        VolumeCase{"NearestOfSeveral",
                   {signal_at(1, 300, 0), signal_at(2, -140, 0)},
                   {0.275, 0.165},
                   {0.55, 0.55},
                   LEFT_140},
        VolumeCase{"TieGoesToTheEarlierLeft",
                   {signal_at(1, -140, 0), signal_at(2, 140, 0)},
                   {0.275, 0.165},
                   {0.55, 0.55},
                   LEFT_140},
        VolumeCase{"TieGoesToTheEarlierRight",
                   {signal_at(2, 140, 0), signal_at(1, -140, 0)},
                   {0.165, 0.275},
                   {0.55, 0.55},
                   RIGHT_140}),
    [](const auto &info) { return std::string(info.param.name); });

// Three frames start each loop once, because a playing channel is left alone. After the mixer
// reports the horizontal loop finished, only that channel gets a second play.
TEST_F(AccessAudioTest, ALoopIsStartedOnlyWhenItsChannelIsIdle) {
    const std::vector<GuideNode> nodes{signal_at(1, -140, 0)};
    for (int frame = 0; frame < 3; ++frame) {
        access.update_guides(CENTRE, nodes, true);
        access.update_environment(CENTRE, nodes, true);
    }
    EXPECT_EQ(mixer.channel(HORIZONTAL).plays.size(), 1u);
    EXPECT_EQ(mixer.channel(AMBIENT).plays.size(), 1u);

    mixer.finish(HORIZONTAL);
    access.update_guides(CENTRE, nodes, true);
    EXPECT_EQ(mixer.channel(HORIZONTAL).plays.size(), 2u);
    EXPECT_EQ(mixer.channel(VERTICAL).plays.size(), 1u);
}

// The volume must already be set when the loop starts, so its first samples are panned. The test
// compares positions in the call log to check that order.
TEST_F(AccessAudioTest, ALoopIsPannedBeforeItStarts) {
    access.update_guides(CENTRE, {signal_at(1, -140, 0)}, true);
    const auto &calls = mixer.calls();
    const auto volume = std::find(calls.begin(), calls.end(), "volume 4 0.275 0.165");
    const auto start = std::find(calls.begin(), calls.end(), "loop 4 horizlock");
    EXPECT_LT(volume, start);
}

struct SilenceCase {
    const char *name;
    bool active;
    bool enabled;
    std::vector<GuideNode> nodes;
    bool environment_sounds;
    bool proximity_sounds;

    friend void PrintTo(const SilenceCase &test_case, std::ostream *out) { *out << test_case.name; }
};

class StoppedGuides : public AccessAudioTest, public ::testing::WithParamInterface<SilenceCase> {};

// The guides and environment are first started with a signal on the slot, so that stopping them
// can be seen.
TEST_P(StoppedGuides, StopBothToneChannels) {
    const SilenceCase &frame = GetParam();
    const std::vector<GuideNode> nearby{signal_at(1, 0, 0)};
    access.update_guides(CENTRE, nearby, true);
    access.update_environment(CENTRE, nearby, true);
    access.set_enabled(frame.enabled, /*announce=*/false);

    access.update_guides(CENTRE, frame.nodes, frame.active);
    access.update_environment(CENTRE, frame.nodes, frame.active);

    EXPECT_FALSE(mixer.channel(HORIZONTAL).playing());
    EXPECT_FALSE(mixer.channel(VERTICAL).playing());
    EXPECT_EQ(mixer.channel(AMBIENT).playing(), frame.environment_sounds);
    EXPECT_EQ(mixer.channel(PROXIMITY).playing(), frame.proximity_sounds);
}

// Leaving the aether stops all four loops. Switching accessibility audio off stops only the two
// tone channels. With no signals the proximity noise stops, but the ambient loop keeps playing.
INSTANTIATE_TEST_SUITE_P(
    Table, StoppedGuides,
    ::testing::Values(
        SilenceCase{"OutsideTheAether", false, true, {signal_at(1, 0, 0)}, false, false},
        SilenceCase{"AccessibilityAudioOff", true, false, {signal_at(1, 0, 0)}, true, true},
        SilenceCase{"NoActiveSignals", true, true, {}, true, false}),
    [](const auto &info) { return std::string(info.param.name); });

// Frames of the receiver moving over the field, counting lock-on chirps.
class LockOnChirp : public AccessAudioTest {
protected:
    // Returns only the chirps this frame added, by counting "lockon" in the SFX channel's history
    // against the count from the previous call.
    int frame(Vec2 player, const std::vector<GuideNode> &nodes, bool active = true) {
        access.update_guides(player, nodes, active);
        const auto &keys = mixer.keys(AccessAudio::SFX_CHANNEL);
        const int chirps = static_cast<int>(std::count(keys.begin(), keys.end(), "lockon"));
        const int new_chirps = chirps - chirps_so_far;
        chirps_so_far = chirps;
        return new_chirps;
    }

    int chirps_so_far = 0;
};

// The node is at 300, 200. An axis within 20 px counts as in line; the 20 and 21 px cases in
// FirstFrameNearASignal set that edge. Moving from 305 to 300 on x keeps the x lock, so only a
// fresh approach chirps.
TEST_F(LockOnChirp, EachAxisChirpsOncePerApproach) {
    const std::vector<GuideNode> nodes{{1, {300, 200}}};
    now_ms = 1000;
    EXPECT_EQ(frame({600, 500}, nodes), 0);
    EXPECT_EQ(frame({310, 500}, nodes), 1) << "x comes into line";
    EXPECT_EQ(frame({305, 500}, nodes), 0) << "x stays in line";
    EXPECT_EQ(frame({305, 215}, nodes), 1) << "y comes into line, on the node too";
    EXPECT_EQ(frame({300, 200}, nodes), 0);
    EXPECT_EQ(frame({350, 200}, nodes), 0) << "x leaves the line";
    EXPECT_EQ(frame({320, 200}, nodes), 1) << "x comes into line again";
    const auto &chirp = mixer.channel(AccessAudio::SFX_CHANNEL).volume;
    // The chirp sounds centred at 0.55, wherever the signal lies.
    EXPECT_EQ(chirp.left, 0.55);
    EXPECT_EQ(chirp.right, 0.55);
}

// Here y is in line but the signal is 140 px away. It chirps once, and even 59 s later there is no
// repeat, because repeats come only when the receiver is on the signal.
TEST_F(LockOnChirp, ASignalInLineAtADistanceChirpsOnceAndDoesNotRepeat) {
    const std::vector<GuideNode> nodes{signal_at(1, -140, 0)};
    now_ms = 1000;
    EXPECT_EQ(frame(CENTRE, nodes), 1);
    now_ms = 60'000;
    EXPECT_EQ(frame(CENTRE, nodes), 0);
}

// At 500, 320 the second node is about 180 px away and the first 220 px, so the nearest changes.
// The new node is 10 px off on x, which is in line, so it chirps.
TEST_F(LockOnChirp, AChangeOfNearestSignalChirpsWhenTheNewOneIsInLine) {
    const std::vector<GuideNode> nodes{{1, {500, 100}}, {2, {510, 500}}};
    now_ms = 1000;
    EXPECT_EQ(frame({500, 250}, nodes), 1) << "in line with the first";
    EXPECT_EQ(frame({500, 260}, nodes), 0);
    EXPECT_EQ(frame({500, 320}, nodes), 1) << "the second is nearer and in line too";
    EXPECT_EQ(frame({500, 330}, nodes), 0);
}

// An offset of 60, 60 is about 84.9 px, close enough to count as on the signal. The chirp at
// 10,000 ms sets the next one for 14,000 ms, so 13,999 ms is one millisecond short.
TEST_F(LockOnChirp, RepeatsEveryFourSecondsWhileOnTheSignal) {
    const std::vector<GuideNode> nodes{signal_at(1, 60, 60)}; // 84.9 px away, no axis in line
    now_ms = 10'000;
    EXPECT_EQ(frame(CENTRE, nodes), 1);
    now_ms = 13'999;
    EXPECT_EQ(frame(CENTRE, nodes), 0);
    now_ms = 14'000;
    EXPECT_EQ(frame(CENTRE, nodes), 1);
    now_ms = 15'000;
    EXPECT_EQ(frame(CENTRE, nodes), 0);
}

struct OnNodeCase {
    const char *name;
    int dx;
    int dy;
    std::uint64_t now_ms;
    int chirps;

    friend void PrintTo(const OnNodeCase &test_case, std::ostream *out) { *out << test_case.name; }
};

class FirstFrameNearASignal : public LockOnChirp,
                              public ::testing::WithParamInterface<OnNodeCase> {};

// Before 4,000 ms being on a signal does not chirp, but an axis coming into line does. An offset
// of 54, 72 is exactly 90 px (18 times a 3-4-5 triangle), while 55, 72 is about 90.6 px and too
// far.
TEST_P(FirstFrameNearASignal, ChirpsOnlyWhenOnItAfterTheFirstFourSeconds) {
    const OnNodeCase &near = GetParam();
    now_ms = near.now_ms;
    EXPECT_EQ(frame(CENTRE, {signal_at(1, near.dx, near.dy)}), near.chirps);
}

INSTANTIATE_TEST_SUITE_P(Table, FirstFrameNearASignal,
                         ::testing::Values(OnNodeCase{"BeforeFourSeconds", 60, 60, 3999, 0},
                                           OnNodeCase{"AtFourSeconds", 60, 60, 4000, 1},
                                           OnNodeCase{"ExactlyNinetyAway", 54, 72, 5000, 1},
                                           OnNodeCase{"JustBeyondNinety", 55, 72, 5000, 0},
                                           OnNodeCase{"AxisInLineBeforeFourSeconds", 20, 85, 100,
                                                      1},
                                           OnNodeCase{"AxisJustOutOfLine", 21, 85, 100, 0}),
                         [](const auto &info) { return std::string(info.param.name); });

// An inactive frame forgets the lock, so the next active frame chirps at once even though nothing
// moved.
TEST_F(LockOnChirp, StoppingTheGuidesForgetsTheLockSoReturningChirpsAtOnce) {
    const std::vector<GuideNode> nodes{signal_at(1, -140, 0)};
    now_ms = 1000;
    EXPECT_EQ(frame(CENTRE, nodes), 1);
    EXPECT_EQ(frame(CENTRE, nodes, /*active=*/false), 0);
    EXPECT_EQ(frame(CENTRE, nodes), 1);
}

// While accessibility audio is off, no chirp sounds and the lock is dropped, so switching it back
// on chirps again.
TEST_F(LockOnChirp, IsSilentAndForgetsTheLockWhileAccessibilityAudioIsOff) {
    const std::vector<GuideNode> nodes{signal_at(1, -140, 0)};
    now_ms = 1000;
    EXPECT_EQ(frame(CENTRE, nodes), 1);
    access.set_enabled(false, /*announce=*/false);
    EXPECT_EQ(frame(CENTRE, nodes), 0);
    access.set_enabled(true, /*announce=*/false);
    EXPECT_EQ(frame(CENTRE, nodes), 1);
}

// The chirp fails to decode at 10 s, yet its four-second timer still starts. So 13 s is too soon
// and 14 s chirps.
TEST_F(LockOnChirp, TheRepeatTimerRunsEvenWhenTheChirpCannotSound) {
    const std::vector<GuideNode> nodes{signal_at(1, 60, 60)};
    mixer.fail_decoding(path_of("lockon"));
    now_ms = 10'000;
    EXPECT_EQ(frame(CENTRE, nodes), 0);
    mixer.allow_decoding(path_of("lockon"));
    now_ms = 13'000;
    EXPECT_EQ(frame(CENTRE, nodes), 0) << "the silent chirp at 10 s counted";
    now_ms = 14'000;
    EXPECT_EQ(frame(CENTRE, nodes), 1);
}

// stop_environment stops the ambient and proximity loops only; both guide tones keep playing.
TEST_F(AccessAudioTest, StopEnvironmentLeavesTheGuidesAlone) {
    const std::vector<GuideNode> nodes{signal_at(1, 0, 0)};
    access.update_guides(CENTRE, nodes, true);
    access.update_environment(CENTRE, nodes, true);
    access.stop_environment();
    EXPECT_THAT(
        std::vector<bool>({mixer.channel(HORIZONTAL).playing(), mixer.channel(VERTICAL).playing(),
                           mixer.channel(AMBIENT).playing(), mixer.channel(PROXIMITY).playing()}),
        ElementsAre(true, true, false, false));
}

// The receiver 140 px right of a signal: the loops' volumes when nothing is spoken.
class VoiceOverTheField : public AccessAudioTest {
protected:
    static constexpr int VOICE = AccessAudio::VOICE_CHANNEL;
    static constexpr double DUCK = AccessAudio::VOICE_DUCK_GAIN;
    // The signal is 140 px left of the receiver, matching LEFT_140 and the Left140 case's
    // horizontal volumes.
    const std::vector<GuideNode> nodes{signal_at(1, -140, 0)};

    void frame() {
        access.update_guides(CENTRE, nodes, true);
        access.update_environment(CENTRE, nodes, true);
        access.update_voice();
    }

    // Every loop is expected at its undisturbed volume times the same gain, so lowering the loops
    // for speech scales all four alike.
    void expect_loops(double gain) {
        expect_volume(mixer, HORIZONTAL, {0.275 * gain, 0.165 * gain});
        expect_volume(mixer, VERTICAL, {0.55 * gain, 0.55 * gain});
        expect_volume(mixer, AMBIENT, {0.32 * gain, 0.32 * gain});
        expect_volume(mixer, PROXIMITY, {LEFT_140.left * gain, LEFT_140.right * gain});
    }
};

// The two keys play in sequence on the voice channel, which itself stays at full volume. The loops
// stay lowered across the step from the first clip to the second and come back only after the last
// one ends.
TEST_F(VoiceOverTheField, TurnsTheLoopsDownWhileAClipSpeaksAndBackUpWhenItEnds) {
    frame();
    expect_loops(1.0);

    access.speak({"amy", "yes"});
    expect_loops(DUCK);
    expect_volume(mixer, VOICE, {1.0, 1.0});
    frame();
    expect_loops(DUCK);

    mixer.finish(VOICE);
    frame();
    expect_loops(DUCK); // the next clip of the sequence follows at once
    EXPECT_THAT(mixer.keys(VOICE), ElementsAre("amy", "yes"));

    mixer.finish(VOICE);
    frame();
    expect_loops(1.0);
}

// stop_voice brings the loops back at once. Switching accessibility audio off does the same; only
// ambient and proximity are checked, since the tone channels carry no volume check here.
TEST_F(VoiceOverTheField, StoppingTheVoiceOrSwitchingItOffBringsTheLoopsBack) {
    frame();
    access.speak({"amy"});
    access.stop_voice();
    expect_loops(1.0);

    access.speak({"amy"});
    access.set_enabled(false, /*announce=*/false);
    expect_volume(mixer, AMBIENT, {0.32, 0.32});
    expect_volume(mixer, PROXIMITY, {LEFT_140.left, LEFT_140.right});
}

// A clip that cannot be decoded never plays, so the loops are never lowered.
TEST_F(VoiceOverTheField, AClipThatDoesNotLoadLeavesTheLoopsAlone) {
    frame();
    mixer.fail_decoding(path_of("amy"));
    access.speak({"amy"});
    frame();
    expect_loops(1.0);
}

} // namespace
} // namespace zanto::testing
