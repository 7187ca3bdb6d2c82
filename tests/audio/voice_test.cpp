/*
 * Tests AccessAudio against a recording mixer fake, through a fixture that supplies access, mixer,
 * path_of and resolve. speak plays the first clip at once and queues the rest, and keys with no
 * manifest entry are dropped when queued. update_voice starts the next clip only once the voice
 * channel has stopped, after mixer.finish or when a clip failed to decode. Effects share one
 * channel and cut each other off, while the enable switch stops the voice and guides and announces
 * itself on the effects channel. Decoded clips are cached by the whole reference regardless of
 * case, and failures are never cached.
 */
#include "access_audio_fixture.h"
#include "engine/content.h"

#include "text/name_clips.h"

#include <gmock/gmock.h>

#include <ostream>

namespace zanto::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// In the mixer's call log this channel appears as 2, and the effects channel as 3.
constexpr int VOICE = AccessAudio::VOICE_CHANNEL;

using VoiceQueue = AccessAudioTest;

// "missing-name" has no manifest entry, so it is dropped at once and "yes" follows
// "intercepted-id" directly. Once the last clip finishes, keys stays unchanged and voice_idle
// turns true.
TEST_F(VoiceQueue, SpeaksClipsOneAfterAnotherAndDropsThoseWithoutManifestEntry) {
    access.speak({"intercepted-id", "missing-name", "yes"});
    EXPECT_THAT(mixer.keys(VOICE), ElementsAre("intercepted-id"));
    EXPECT_FALSE(mixer.channel(VOICE).current->loop);
    EXPECT_EQ(mixer.channel(VOICE).volume, (fakes::RecordingMixer::StereoVolume{1.0, 1.0}));

    access.update_voice();
    EXPECT_THAT(mixer.keys(VOICE), ElementsAre("intercepted-id")) << "the first is still speaking";
    EXPECT_FALSE(access.voice_idle());

    // finish only ends the fake clip. Nothing advances until update_voice is called.
    mixer.finish(VOICE);
    access.update_voice();
    EXPECT_THAT(mixer.keys(VOICE), ElementsAre("intercepted-id", "yes"));

    mixer.finish(VOICE);
    access.update_voice();
    EXPECT_THAT(mixer.keys(VOICE), ElementsAre("intercepted-id", "yes"));
    EXPECT_TRUE(access.voice_idle());
}

// clear_history hides the first sequence's calls, so the log shows only the replacement. It stops
// the channel, sets unit volume and plays, all within speak. "possible connections" never plays
// afterwards.
TEST_F(VoiceQueue, ReplacingCutsOffTheClipAndStartsTheNewSequenceInTheSameCall) {
    access.speak({"switchboardmode", "possible connections"});
    mixer.clear_history();

    access.speak({"aethermode"});

    EXPECT_THAT(mixer.calls(), ElementsAre("stop 2", "volume 2 1.000 1.000", "play 2 aethermode"));
    mixer.finish(VOICE);
    access.update_voice();
    EXPECT_THAT(mixer.keys(VOICE), ElementsAre("aethermode")) << "the old queue is forgotten";
}

TEST_F(VoiceQueue, AppendingWaitsBehindWhatIsSpoken) {
    access.speak({"mainmenu"});
    access.speak({"newgame"}, /*replace=*/false);
    EXPECT_THAT(mixer.keys(VOICE), ElementsAre("mainmenu"));
    mixer.finish(VOICE);
    access.update_voice();
    EXPECT_THAT(mixer.keys(VOICE), ElementsAre("mainmenu", "newgame"));
}

// The failed clip leaves the channel silent. The next update_voice therefore starts "yes" without
// any finish call.
TEST_F(VoiceQueue, AClipThatFailsToDecodeIsSkippedOnItsTurn) {
    mixer.fail_decoding(path_of("no"));
    access.speak({"no", "yes"});
    EXPECT_THAT(mixer.keys(VOICE), IsEmpty());
    access.update_voice();
    EXPECT_THAT(mixer.keys(VOICE), ElementsAre("yes"));
}

// Only "confirmconnect" ever started. After stop_voice the rest of the queue is gone, so
// update_voice plays nothing.
TEST_F(VoiceQueue, StopVoiceSilencesAndForgetsTheQueue) {
    access.speak({"confirmconnect", "amy", "yes"});
    access.stop_voice();
    EXPECT_FALSE(mixer.channel(VOICE).playing());
    EXPECT_TRUE(access.voice_idle());
    access.update_voice();
    EXPECT_THAT(mixer.keys(VOICE), ElementsAre("confirmconnect"));
}

using AccessSwitch = AccessAudioTest;

// Switching off plays "access-off" at full volume on the effects channel. Switching on plays
// "access-on" but does not resume the dropped queue, so "possible connections" is never spoken.
TEST_F(AccessSwitch, SwitchingOffSilencesTheVoiceAtOnceAndOnAgainSpeaksNothingNew) {
    access.speak({"switchboardmode", "possible connections"});
    access.set_enabled(false);
    EXPECT_FALSE(access.enabled());
    EXPECT_FALSE(mixer.channel(VOICE).playing());
    EXPECT_TRUE(access.voice_idle());
    EXPECT_THAT(mixer.keys(AccessAudio::SFX_CHANNEL), ElementsAre("access-off"));
    EXPECT_EQ(mixer.channel(AccessAudio::SFX_CHANNEL).volume,
              (fakes::RecordingMixer::StereoVolume{1.0, 1.0}));

    access.set_enabled(true);
    access.update_voice();
    EXPECT_THAT(mixer.keys(VOICE), ElementsAre("switchboardmode"));
    EXPECT_THAT(mixer.keys(AccessAudio::SFX_CHANNEL), ElementsAre("access-off", "access-on"));
}

// announce=false suppresses the off and on cues. While off, speak and speak_name queue nothing,
// but play_sfx still plays, at the default volume of 0.7.
TEST_F(AccessSwitch, WhileOffNothingIsQueuedButEffectsStillPlay) {
    access.set_enabled(false, /*announce=*/false);
    mixer.clear_history();

    access.speak({"mainmenu"});
    access.speak_name("Amy");
    access.play_sfx("bwomp1");
    access.set_enabled(true, /*announce=*/false);
    access.update_voice();

    EXPECT_THAT(mixer.keys(VOICE), IsEmpty());
    EXPECT_THAT(mixer.keys(AccessAudio::SFX_CHANNEL), ElementsAre("bwomp1"));
    EXPECT_EQ(mixer.channel(AccessAudio::SFX_CHANNEL).volume,
              (fakes::RecordingMixer::StereoVolume{0.7, 0.7}));
}

TEST_F(AccessSwitch, SwitchingStopsTheGuides) {
    access.update_guides({512, 288}, {{7, {512, 288}}}, true);
    ASSERT_TRUE(mixer.channel(AccessAudio::HORIZONTAL_CHANNEL).playing());
    access.set_enabled(true, false);
    EXPECT_FALSE(mixer.channel(AccessAudio::HORIZONTAL_CHANNEL).playing());
    EXPECT_FALSE(mixer.channel(AccessAudio::VERTICAL_CHANNEL).playing());
}

using Effects = AccessAudioTest;

// Each effect sets the volume on channel 3 and then plays, replacing the clip before it. The
// default volume is 0.7, and an explicit volume such as 0.55 overrides it.
TEST_F(Effects, AnEffectCutsOffTheOneBeforeAtItsOwnVolume) {
    access.play_sfx("bwee");
    access.play_sfx("lockon", 0.55);
    EXPECT_THAT(mixer.calls(), ElementsAre("volume 3 0.700 0.700", "play 3 bwee",
                                           "volume 3 0.550 0.550", "play 3 lockon"));
}

TEST_F(Effects, AnEffectWithoutManifestEntryIsSilent) {
    access.play_sfx("missing-effect");
    EXPECT_THAT(mixer.calls(), IsEmpty());
}

using ClipCache = AccessAudioTest;

// Case is folded before the cache lookup, so both spellings return the same handle after one
// decode.
TEST_F(ClipCache, ReferencesDifferingOnlyInCaseShareOneDecodedClip) {
    const ClipHandle first = access.sound("Bwomp1");
    const ClipHandle second = access.sound("BWOMP1");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(mixer.decode_count(path_of("bwomp1")), 1);
}

// Both references resolve to the same bleep1 file, as the count on that one path shows. They are
// still decoded twice because the cache keys on the full reference.
TEST_F(ClipCache, TheWholeReferenceIsTheKeySoFoldersCountAsDifferent) {
    const auto resolve_last_component = [](const std::string &reference) {
        return std::optional<std::string>(path_of(audio_key(reference)));
    };
    AccessAudio folders{mixer, resolve_last_component, [] { return std::uint64_t{0}; }};
    EXPECT_NE(folders.sound("a/bleep1"), folders.sound("b/bleep1"));
    EXPECT_EQ(mixer.decode_count(path_of("bleep1")), 2);
}

// After a failure the next request decodes again and succeeds. A reference with no manifest entry
// yields nullptr.
TEST_F(ClipCache, AFailureIsNotRememberedAndTheNextRequestTriesAgain) {
    mixer.fail_decoding(path_of("aether"));
    EXPECT_EQ(access.sound("aether"), nullptr);
    mixer.allow_decoding(path_of("aether"));
    EXPECT_NE(access.sound("aether"), nullptr);
    EXPECT_EQ(access.sound("missing-clip"), nullptr);
}

// Effects and voice share one cache, so three plays of "bwomp1" decode it only once.
TEST_F(ClipCache, ACachedClipIsUsedAgainWithoutDecoding) {
    access.play_sfx("bwomp1");
    access.play_sfx("bwomp1");
    access.speak({"bwomp1"});
    EXPECT_EQ(mixer.decode_count(path_of("bwomp1")), 1);
    EXPECT_THAT(mixer.keys(AccessAudio::SFX_CHANNEL), ElementsAre("bwomp1", "bwomp1"));
}

struct NameCase {
    const char *label;
    const char *display_name;
    std::optional<std::string> clip_key;

    // Makes gtest print the label rather than the struct's bytes.
    friend void PrintTo(const NameCase &test_case, std::ostream *out) { *out << test_case.label; }
};

class SpokenNames : public AccessAudioTest, public ::testing::WithParamInterface<NameCase> {};

// A name the built-in table knows speaks its clip; any other is looked for under the story's
// own key, and speaks only when the manifest has that clip.
TEST_P(SpokenNames, AreFoundInTheTableElseUnderTheStorysOwnKey) {
    const NameCase &name = GetParam();
    EXPECT_EQ(find_name_clip(name.display_name), name.clip_key);

    access.speak({"mainmenu"});
    access.speak_name(name.display_name);
    // When the key exists, speak_name cuts off "mainmenu" and plays the name at once, with no
    // finish needed. When it doesn't, the current clip keeps playing.
    if (name.clip_key && resolve(*name.clip_key)) {
        EXPECT_THAT(mixer.keys(VOICE), ElementsAre("mainmenu", *name.clip_key));
    } else {
        EXPECT_THAT(mixer.keys(VOICE), ElementsAre("mainmenu"));
        EXPECT_TRUE(mixer.channel(VOICE).playing()) << "a name without a clip interrupts nothing";
    }
}

// Table lookup ignores case and outer blanks, including tabs, and an apostrophe matters. A name
// missing from the table becomes "name-" plus its lowercase words joined by single hyphens, with
// runs of blanks collapsed. A name that is empty or only blanks has no key. The final lambda names
// each instance after its label.
INSTANTIATE_TEST_SUITE_P(
    Table, SpokenNames,
    ::testing::Values(NameCase{"Capitalised", "Amy", "amy"},
                      NameCase{"AllCapitals", "AMY'S PHONE", "amysphone"},
                      NameCase{"BlanksAtBothEnds", " amy's phone\t", "amysphone"},
                      NameCase{"WithoutApostrophe", "amys phone", "name-amys-phone"},
                      NameCase{"MisspeltClipKey", "Radio Broadcast", "radio-braodcast"},
                      NameCase{"Parentheses", "Percy (Past)", "percy-p"},
                      NameCase{"Year", "1955", "y1955"},
                      NameCase{"DoubleInnerSpace", "james  frost", "name-james-frost"},
                      NameCase{"FullName", "the device", "device"},
                      NameCase{"ClipKeyIsNotAName", "device", "name-device"},
                      NameCase{"StoryName", " Mara\tLee ", "name-mara-lee"},
                      NameCase{"StoryNameWithoutClip", "Missing Person", "name-missing-person"},
                      NameCase{"Empty", "", {}}, NameCase{"Blank", " \t ", {}}),
    [](const auto &info) { return std::string(info.param.label); });

TEST(NameClipTable, HoldsEveryEntryOnceInItsFixedOrder) {
    ASSERT_EQ(NAME_CLIPS.size(), 39u);
    EXPECT_EQ(NAME_CLIPS.front(), (std::pair<std::string_view, std::string_view>{"amy", "amy"}));
    EXPECT_EQ(NAME_CLIPS.back(),
              (std::pair<std::string_view, std::string_view>{"luigi (past)", "luigi-p"}));
    std::set<std::string_view> names;
    for (const auto &[name, clip] : NAME_CLIPS) {
        // set::insert returns false in .second when the name is already present, which flags a
        // duplicate entry.
        EXPECT_TRUE(names.insert(name).second) << name;
        EXPECT_EQ(find_name_clip(name), std::string(clip));
    }
}

class WithoutAudioOutput : public AccessAudioTest {
protected:
    // The fixture starts with the mixer's output closed.
    WithoutAudioOutput() : AccessAudioTest(/*output_open=*/false) {}
};

// With no output, no call reaches the mixer, not even a stop or a volume change. The voice still
// reports idle.
TEST_F(WithoutAudioOutput, EverythingIsSilentAndTheVoiceCountsAsIdle) {
    access.speak({"mainmenu", "newgame"});
    access.play_sfx("bwomp1");
    access.update_guides({512, 288}, {{1, {512, 288}}}, true);
    access.update_environment({512, 288}, {{1, {512, 288}}}, true);
    access.set_enabled(false);
    access.stop_voice();
    EXPECT_THAT(mixer.calls(), IsEmpty());
    EXPECT_TRUE(access.voice_idle());
}

} // namespace
} // namespace zanto::testing
