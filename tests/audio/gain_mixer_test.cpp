/*
 * Checks GainMixer wrapped around a recording mixer. Each channel's volume reaches the output
 * multiplied by that channel's gain. Changing a gain re-sends the volume of that channel alone,
 * and setting the same gain again sends nothing. The music stream is scaled by a gain of its own.
 */
#include "audio/access_audio.h"
#include "audio/gain_mixer.h"
#include "fakes/recording_mixer.h"

#include <gtest/gtest.h>

namespace zanto {
namespace {

using fakes::RecordingMixer;

class GainMixerTest : public ::testing::Test {
protected:
    GainMixerTest() {
        auto output = std::make_unique<RecordingMixer>();
        // The pointer is taken before the move, because after the move output is empty. It lets
        // the tests read what reached the mixer under the GainMixer.
        recording = output.get();
        mixer = std::make_unique<GainMixer>(std::move(output));
    }

    RecordingMixer::StereoVolume heard(int channel) const {
        return recording->channel(channel).volume;
    }

    RecordingMixer *recording = nullptr;
    std::unique_ptr<GainMixer> mixer;
};

TEST_F(GainMixerTest, AVolumeReachesTheOutputTimesItsChannelsGain) {
    struct Case {
        double gain, left, right, heard_left, heard_right;
    };
    // Each case is gain times volume: for example, gain 0.3 on 0.4 and 1.0 is heard as 0.12 and
    // 0.3. A gain of 0 silences a full volume.
    for (const Case &each : {Case{0.5, 0.7, 0.7, 0.35, 0.35}, Case{1.0, 0.55, 0.11, 0.55, 0.11},
                             Case{0.0, 1.0, 1.0, 0.0, 0.0}, Case{0.3, 0.4, 1.0, 0.12, 0.3}}) {
        mixer->set_gain(AccessAudio::SFX_CHANNEL, each.gain);
        mixer->set_volume(AccessAudio::SFX_CHANNEL, each.left, each.right);
        EXPECT_DOUBLE_EQ(heard(AccessAudio::SFX_CHANNEL).left, each.heard_left);
        EXPECT_DOUBLE_EQ(heard(AccessAudio::SFX_CHANNEL).right, each.heard_right);
    }
}

TEST_F(GainMixerTest, AChangedGainIsHeardAtOnceOnTheSoundingChannelAlone) {
    mixer->set_volume(AccessAudio::HORIZONTAL_CHANNEL, 0.5, 0.25);
    mixer->set_volume(AccessAudio::VERTICAL_CHANNEL, 0.4, 0.4);
    recording->clear_history();

    mixer->set_gain(AccessAudio::HORIZONTAL_CHANNEL, 0.4);
    // The call is the stored 0.5 and 0.25 times 0.4. Setting the gain alone re-sends the channel's
    // last volume, and the vertical channel gets no call.
    EXPECT_EQ(recording->calls(), std::vector<std::string>{"volume 4 0.200 0.100"});
    mixer->set_gain(AccessAudio::HORIZONTAL_CHANNEL, 0.4);
    EXPECT_EQ(recording->calls().size(), 1u) << "the same gain again changes nothing";
    mixer->set_gain(AccessAudio::HORIZONTAL_CHANNEL, 1.0);
    EXPECT_EQ(recording->calls().back(), "volume 4 0.500 0.250") << "the game's own volume";
}

TEST_F(GainMixerTest, TheMusicStreamHasAGainOfItsOwn) {
    mixer->set_music_gain(0.6);
    EXPECT_DOUBLE_EQ(recording->music_volume(), 0.6);
    mixer->set_music_volume(0.5);
    // The music volume 0.5 times the music gain 0.6 gives 0.3.
    EXPECT_DOUBLE_EQ(recording->music_volume(), 0.3);
    mixer->set_music_gain(2.0);
    // A gain of 2.0 is held to 1, so the 0.5 volume passes unchanged.
    EXPECT_DOUBLE_EQ(recording->music_volume(), 0.5) << "a gain is at most 1";
    EXPECT_DOUBLE_EQ(heard(AccessAudio::VOICE_CHANNEL).left, 1.0) << "channels keep theirs";
}

} // namespace
} // namespace zanto
