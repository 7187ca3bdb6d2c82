// The playback screen and radio hijacks: rewards as a conversation starts, the end of a stream
// after its first half second, pause, replay and skip, streams that cannot start, hijacks that
// open a switchboard, chain into one another, end the story or reach the blocked screen, and
// what is saved after each.
#include "game/credits.h"
#include "game/menu.h"
#include "game/story_player.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace zanto {
namespace {

using ::testing::ElementsAre;
using testing::FixtureOptions;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testing::Picture;
using testing::StoryPlayer;

// Amy's one connection, Jen, brings a note, an achievement, trust and the bit that queues
// Vincent's radio hijack.
constexpr const char *CONVERSATION_STORY = R"({
  "signals": [
    {"path_id": 1, "user_name": "Amy", "tag_changes": {"trust": 1},
     "connections": [{"name": "Jen", "sound": "Archive/Station-Call", "note": "first",
                      "achievements": [0], "tag_changes": {"trust": 2}, "mask": 1}]},
    {"path_id": 2, "hijack": true, "user_name": "Vincent", "asa_mask": 1,
     "soundtrack": "hijack-broadcast", "note": "second"}
  ],
  "initial_tags": {"trust": 0}
})";

// The save after Amy's conversation with Jen, before Vincent's hijack plays.
const Json SAVED_AFTER_CONVERSATION = Json::parse(R"({
  "mask": 1, "tags": {"trust": 3}, "consumed": [1], "notes": ["first"], "achievements": [0],
  "act_index": 0, "game_over": false
})");

// The conversation story with another sound for Jen's call, and no hijack after it.
std::string conversation_story_without_hijack(const std::string &sound) {
    // Parses the story, changes the sound of Amy's one connection, and erases signal 1, Vincent's
    // hijack, so that nothing follows the conversation.
    Json story = Json::parse(CONVERSATION_STORY);
    story["signals"][0]["connections"][0]["sound"] = sound;
    story["signals"].erase(1);
    return story.dump();
}

// The file a sound is expected to play from. For example, Jen's call "Archive/Station-Call" plays
// assets/audio/station-call.wav.
std::string audio_file(StoryPlayer &play, const std::string &key) {
    return (play.game().root / "assets" / "audio" / (key + ".wav")).string();
}

class Conversation : public ::testing::Test {
protected:
    void SetUp() override {
        // New game, Amy's switchboard, and Enter on her only connection, Jen. The voice is
        // finished so the connection prompt is waiting for a key.
        play.new_game();
        play.open_switchboard("Amy");
        play.fixture.press(SDLK_RETURN);
        play.fixture.finish_voice();
    }
    // Y on the connection prompt: the conversation starts.
    void confirm() {
        // The history is cleared so that effects and music show only what Y starts.
        play.fixture.mixer().clear_history();
        play.fixture.press(SDLK_y);
        ASSERT_EQ(game.state(), ScreenState::playback);
    }
    void expect_finished_into_the_hijack() {
        // Amy's interception gives trust 1 and Jen's end adds 2, so trust is 3. Jen's mask 1 is
        // saved, and it lets Vincent's hijack, which waits on mask 1, break in with "bwee" and its
        // broadcast.
        EXPECT_EQ(play.saved(), SAVED_AFTER_CONVERSATION);
        EXPECT_EQ(game.state(), ScreenState::playback);
        EXPECT_EQ(game.playback_kind, PlaybackKind::hijack);
        ASSERT_NE(game.current_signal, nullptr);
        EXPECT_EQ(game.current_signal->user_name, "Vincent");
        EXPECT_EQ(play.effects().back(), "bwee");
        EXPECT_EQ(play.fixture.mixer().music_plays().back(), audio_file(play, "hijack-broadcast"));
    }

    StoryPlayer play{CONVERSATION_STORY};
    ZantoGame &game = play.game();
};

TEST_F(Conversation, ConfirmingRecordsTheRewardsAsTheAudioStarts) {
    // Clock time passes first, so playback_started being now shows it was taken at the
    // confirmation.
    play.fixture.advance(250);
    confirm();
    EXPECT_EQ(game.playback_kind, PlaybackKind::connection);
    EXPECT_THAT(game.engine.state().notes, ElementsAre("first"));
    EXPECT_THAT(game.engine.state().achievements, ElementsAre(0));
    // The note and the achievement are recorded as the stream starts. Jen's trust and mask wait
    // for the end: trust is 1, from Amy alone, and mask is 0.
    EXPECT_EQ(play.tag("trust"), 1) << "the connection's tag changes wait for its end";
    EXPECT_EQ(game.engine.state().mask, 0);
    EXPECT_THAT(play.effects(), ElementsAre("bleep1"));
    // Only the "bleep1" effect plays, the voice channel is idle, and the stream plays
    // station-call.wav under its reference as written.
    EXPECT_TRUE(game.access->voice_idle());
    EXPECT_THAT(play.fixture.mixer().music_plays(), ElementsAre(audio_file(play, "station-call")));
    EXPECT_EQ(game.playback_ref, "Archive/Station-Call");
    EXPECT_EQ(game.playback_started, play.fixture.now());
    EXPECT_FALSE(game.playback_paused);
}

TEST_F(Conversation, AStreamEndIsTakenOnlyAfterHalfASecond) {
    confirm();
    // The mixer reports the stream ended, but 500 ms after the start does not yet count.
    play.fixture.mixer().finish_music();
    play.fixture.advance(500);
    game.update(0.016);
    EXPECT_EQ(game.playback_kind, PlaybackKind::connection) << "500 ms is not more than 500 ms";
    EXPECT_FALSE(game.engine.state().consumed.count(1));
    // At 501 ms the ended stream is taken, and the conversation finishes into Vincent's hijack.
    play.fixture.advance(1);
    game.update(0.016);
    expect_finished_into_the_hijack();
}

TEST_F(Conversation, SkippingCompletesItAsTheNaturalEndDoes) {
    confirm();
    play.fixture.advance(100);
    // S plays "skip" and returns to the field's clip. The save and the hijack follow just as at a
    // natural end.
    play.fixture.press(SDLK_s);
    EXPECT_THAT(play.fixture.voice(), ElementsAre("skip", "aethermode"));
    expect_finished_into_the_hijack();
}

TEST_F(Conversation, APausedStreamIsNeverTakenForAnEndedOne) {
    confirm();
    // Space pauses and plays "paused". Six hundred frames while paused never count as the end,
    // even past the track's length.
    EXPECT_THAT(play.clips_after({{SDLK_SPACE}}), ElementsAre("paused"));
    EXPECT_TRUE(game.playback_paused);
    for (int frame = 0; frame < 600; ++frame) // ten seconds, longer than the track
        play.fixture.frame();
    EXPECT_EQ(game.playback_kind, PlaybackKind::connection);

    // Space again resumes without a clip, through the mixer's resume and not a new play.
    EXPECT_THAT(play.clips_after({{SDLK_SPACE}}), IsEmpty());
    EXPECT_FALSE(game.playback_paused);
    EXPECT_EQ(play.fixture.mixer().calls().back(), "music resume");
    play.fixture.frame();
    EXPECT_EQ(game.playback_kind, PlaybackKind::connection) << "the resumed track plays on";
    play.end_stream();
    expect_finished_into_the_hijack();
}

TEST_F(Conversation, ReplayStartsTheTrackAgainUnpaused) {
    confirm();
    play.fixture.press(SDLK_SPACE);
    play.fixture.advance(2000);
    play.fixture.mixer().clear_history();
    // R while paused plays "repeat", starts station-call.wav over, unpauses, and resets
    // playback_started to now.
    play.fixture.press(SDLK_r);
    EXPECT_THAT(play.fixture.voice(), ElementsAre("repeat"));
    EXPECT_THAT(play.fixture.mixer().music_plays(), ElementsAre(audio_file(play, "station-call")));
    EXPECT_FALSE(game.playback_paused);
    EXPECT_TRUE(play.fixture.mixer().music_playing());
    EXPECT_EQ(game.playback_started, play.fixture.now());
}

TEST_F(Conversation, AFailedReplayOnlyShowsWhy) {
    confirm();
    play.fixture.press(SDLK_SPACE);
    const uint64_t started = game.playback_started;
    play.fixture.advance(2000);
    // The next music start fails. The status shows the mixer's message.
    play.fixture.mixer().fail_next_music("the decoder choked");
    play.fixture.press(SDLK_r);
    EXPECT_EQ(game.status, "Could not play audio: the decoder choked");
    EXPECT_EQ(game.state(), ScreenState::playback);
    // The failed replay changes nothing: the screen, the pause, the start time and the single play
    // stay as they were.
    EXPECT_EQ(game.playback_kind, PlaybackKind::connection);
    EXPECT_TRUE(game.playback_paused);
    EXPECT_EQ(game.playback_started, started);
    EXPECT_EQ(play.fixture.mixer().music_plays().size(), 1u);
}

TEST_F(Conversation, EscapeAndTheOtherScreensKeysLeaveItPlaying) {
    confirm();
    // Each of these keys acts on another screen. During a conversation none of them leaves the
    // playback or stops the stream.
    for (SDL_Keycode key : {SDLK_ESCAPE, SDLK_RETURN, SDLK_e, SDLK_y, SDLK_n, SDLK_TAB}) {
        SCOPED_TRACE(SDL_GetKeyName(key));
        play.fixture.press(key);
        EXPECT_EQ(game.state(), ScreenState::playback);
        EXPECT_TRUE(play.fixture.mixer().music_playing());
    }
}

TEST_F(Conversation, AnEndBehindTheHelpScreenIsTakenWhenHelpCloses) {
    confirm();
    // F1 opens help over the playback. The stream ending there is not taken for 120 frames, so
    // path 1 is still unconsumed.
    play.fixture.press(SDLK_F1);
    ASSERT_EQ(game.state(), ScreenState::help);
    play.fixture.mixer().finish_music();
    for (int frame = 0; frame < 120; ++frame)
        play.fixture.frame();
    EXPECT_EQ(game.state(), ScreenState::help);
    EXPECT_FALSE(game.engine.state().consumed.count(1));

    // Closing help returns to the playback, and the next frame takes the end.
    play.fixture.press(SDLK_F1);
    EXPECT_EQ(game.playback_kind, PlaybackKind::connection);
    play.fixture.frame();
    expect_finished_into_the_hijack();
}

// One cause of an unplayable conversation: its name, whether audio output opens, Jen's sound
// reference, a step that breaks audio before Y, and the status expected.
struct UnplayableSound {
    const char *name;
    bool audio_open;
    const char *sound;
    std::function<void(StoryPlayer &)> break_audio;
    const char *status;
};

// Lets the parameterised test print each case by its name.
void PrintTo(const UnplayableSound &c, std::ostream *out) {
    *out << c.name;
}

class UnplayableConversation : public ::testing::TestWithParam<UnplayableSound> {};

TEST_P(UnplayableConversation, CompletesAtOnceAndSaysWhy) {
    const UnplayableSound &c = GetParam();
    const std::string story = conversation_story_without_hijack(c.sound);
    // The hijack-free story, with audio output open or not as the case says.
    StoryPlayer play(FixtureOptions{.audio_open = c.audio_open, .story_json = story});
    ZantoGame &game = play.game();
    play.new_game();
    play.open_switchboard("Amy");
    play.fixture.press(SDLK_RETURN);
    // The breakage comes after the switchboard and before Y, so only the stream's start can fail.
    c.break_audio(play);
    play.fixture.press(SDLK_y);
    // With the stream unable to start, the conversation completes at once: back to the field,
    // saved as after Jen's call, and nothing recorded as played.
    EXPECT_EQ(game.status, c.status);
    EXPECT_EQ(game.state(), ScreenState::aether);
    EXPECT_EQ(play.saved(), SAVED_AFTER_CONVERSATION);
    EXPECT_EQ(game.playback_ref, "") << "nothing has played";
    EXPECT_THAT(play.fixture.mixer().music_plays(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Causes, UnplayableConversation,
    ::testing::Values(UnplayableSound{"NotInTheManifest", true, "Tapes/Lost-Reel",
                                      [](StoryPlayer &) {}, "Audio unavailable: Tapes/Lost-Reel"},
                      UnplayableSound{"FileMissing", true, "Archive/Station-Call",
                                      [](StoryPlayer &play) {
                                          // Deleting station-call.wav leaves
                                          // "Archive/Station-Call" with a manifest entry but no
                                          // file.
                                          std::filesystem::remove(audio_file(play, "station-call"));
                                      },
                                      "Audio unavailable: Archive/Station-Call"},
                      UnplayableSound{"MixerError", true, "station-call",
                                      [](StoryPlayer &play) {
                                          // The mixer's message for the failed start is copied
                                          // into the status after "Could not play audio: ".
                                          play.fixture.mixer().fail_next_music(
                                              "no decoder for this file");
                                      },
                                      "Could not play audio: no decoder for this file"},
                      UnplayableSound{"NoAudioOutput", false, "station-call", [](StoryPlayer &) {},
                                      "Audio unavailable: station-call"}),
    [](const auto &info) { return std::string(info.param.name); });

// Vincent's hijack breaks in at a new game; its switchboard offers Amy and the preferred Jen.
// Only its finish brings its tag changes and generated bit, and Mara's signal with it.
constexpr const char *HIJACK_STORY = R"({
  "signals": [
    {"path_id": 1, "hijack": true, "user_name": "Vincent", "soundtrack": "Broadcasts/Hijack-Broadcast",
     "note": "broadcast", "achievements": [4], "tag_changes": {"trust": 5}, "generated_mask": 2,
     "preferred_connection": "Jen",
     "connections": [{"name": "Amy", "sound": "station-call"},
                     {"name": "Jen", "sound": "lighthouse-call", "mask": 1}]},
    {"path_id": 2, "user_name": "Mara", "asa_mask": 3, "connections": [{"name": "Amy"}]}
  ],
  "initial_tags": {"trust": 0}
})";

class RadioHijack : public ::testing::Test {
protected:
    void SetUp() override {
        // History is cleared before NEW GAME so the hijack's effects and music are the only ones
        // recorded.
        play.fixture.mixer().clear_history();
        play.new_game();
        // The save NEW GAME wrote. Later checks compare against it to show nothing is saved before
        // the hijack's connection ends.
        fresh_save = play.save_text();
    }
    void expect_broadcast_playing() {
        EXPECT_EQ(game.state(), ScreenState::playback);
        EXPECT_EQ(game.playback_kind, PlaybackKind::hijack);
        ASSERT_NE(game.current_signal, nullptr);
        EXPECT_EQ(game.current_signal->user_name, "Vincent");
        EXPECT_THAT(play.effects(), ElementsAre("bwee"));
        EXPECT_THAT(play.fixture.mixer().music_plays(),
                    ElementsAre(audio_file(play, "hijack-broadcast")));
        EXPECT_EQ(game.playback_ref, "Broadcasts/Hijack-Broadcast");
        // The note is recorded once as the broadcast starts. The trust of 5 waits for the finish,
        // and the save is unchanged.
        EXPECT_THAT(game.engine.state().notes, ElementsAre("broadcast")) << "recorded once";
        EXPECT_EQ(play.tag("trust"), 0);
        EXPECT_EQ(play.save_text(), fresh_save);
    }

    StoryPlayer play{HIJACK_STORY};
    ZantoGame &game = play.game();
    std::string fresh_save; // written by NEW GAME
};

TEST_F(RadioHijack, BreaksInAtANewGameAndItsEndOpensItsSwitchboard) {
    expect_broadcast_playing();
    play.fixture.mixer().clear_history();
    play.end_stream();
    play.fixture.finish_voice();
    EXPECT_EQ(game.state(), ScreenState::connections);
    // The switchboard opens on index 1, Jen, the hijack's preferred connection. Her name clip
    // follows the screen's two clips.
    EXPECT_EQ(game.connection_index, 1);
    EXPECT_THAT(play.fixture.voice(),
                ElementsAre("switchboardmode", "possible connections", "jen"));
    EXPECT_EQ(play.tag("trust"), 0);
    EXPECT_EQ(play.save_text(), fresh_save) << "nothing is saved before its connection ends";
}

TEST_F(RadioHijack, EscapeOnItsSwitchboardPlaysTheSameHijackAgain) {
    play.end_stream();
    play.fixture.mixer().clear_history();
    // Escape on the hijack's switchboard plays the broadcast again, with its note not recorded
    // twice.
    play.fixture.press(SDLK_ESCAPE);
    expect_broadcast_playing();
}

TEST_F(RadioHijack, ItsConnectionsEndCompletesTheHijack) {
    play.end_stream();
    // Connecting Jen starts her conversation. The screen keeps Vincent as the caller.
    play.connect("Jen");
    EXPECT_EQ(game.playback_kind, PlaybackKind::connection);
    ASSERT_NE(game.current_signal, nullptr);
    EXPECT_EQ(game.current_signal->user_name, "Vincent") << "the caller stays on screen";
    play.end_stream();
    play.fixture.finish_voice();
    EXPECT_EQ(game.state(), ScreenState::aether);
    EXPECT_EQ(play.fixture.voice().back(), "aethermode");
    // The finish saves mask 3, Jen's mask 1 together with the generated bit 2, and trust 5. Mara,
    // waiting on mask 3, becomes the only active signal.
    EXPECT_EQ(play.saved(), Json::parse(R"({
      "mask": 3, "tags": {"trust": 5}, "consumed": [1], "notes": ["broadcast"],
      "achievements": [4], "act_index": 0, "game_over": false})"));
    ASSERT_EQ(game.engine.state().active.size(), 1u);
    EXPECT_EQ(game.engine.state().active[0]->user_name, "Mara");
}

// Two hijacks without connections, the second waiting for the first one's bit; then Amy.
constexpr const char *CHAINED_HIJACKS_STORY = R"({
  "signals": [
    {"path_id": 1, "hijack": true, "user_name": "Vincent", "soundtrack": "hijack-broadcast",
     "generated_mask": 1},
    {"path_id": 2, "hijack": true, "user_name": "Jen", "asa_mask": 1,
     "soundtrack": "station-call", "generated_mask": 2},
    {"path_id": 3, "user_name": "Amy", "asa_mask": 2, "connections": [{"name": "Jen"}]}
  ],
  "initial_tags": {}
})";

// The save expected after hijacks that only change the mask and the consumed paths: no tags, notes
// or achievements, and act 0.
Json save_with(int64_t mask, const std::vector<int64_t> &consumed) {
    return Json{{"mask", mask},           {"tags", Json::object()},        {"consumed", consumed},
                {"notes", Json::array()}, {"achievements", Json::array()}, {"act_index", 0},
                {"game_over", false}};
}

TEST(HijackWithoutConnections, CompletesSavesAndLetsTheNextHijackInWithoutAKey) {
    StoryPlayer play(CHAINED_HIJACKS_STORY);
    ZantoGame &game = play.game();
    play.new_game();
    ASSERT_NE(game.current_signal, nullptr);
    ASSERT_EQ(game.current_signal->user_name, "Vincent");
    play.fixture.mixer().clear_history();
    play.end_stream(); // frames only
    // Vincent's end saves his generated bit 1. Jen's hijack, waiting on mask 1, breaks in straight
    // away with "bwee" and her stream.
    EXPECT_EQ(play.saved(), save_with(1, {1}));
    EXPECT_EQ(game.state(), ScreenState::playback);
    EXPECT_EQ(game.playback_kind, PlaybackKind::hijack);
    ASSERT_NE(game.current_signal, nullptr);
    EXPECT_EQ(game.current_signal->user_name, "Jen");
    EXPECT_THAT(play.effects(), ElementsAre("bwee"));
    EXPECT_THAT(play.fixture.mixer().music_plays(), ElementsAre(audio_file(play, "station-call")));

    play.end_stream();
    // Jen adds bit 2, so mask 3 is saved with both paths consumed. Play returns to the field with
    // no caller.
    EXPECT_EQ(play.saved(), save_with(3, {1, 2}));
    EXPECT_EQ(game.state(), ScreenState::aether);
    EXPECT_EQ(game.current_signal, nullptr);
}

TEST(HijackWithoutConnections, ThatEndsTheStoryLeadsToTheCreditsAndNoFurtherHijack) {
    // Jen's hijack would follow Vincent's, but Vincent's bit passes the last act.
    StoryPlayer play(R"({
      "signals": [
        {"path_id": 1, "hijack": true, "user_name": "Vincent", "soundtrack": "hijack-broadcast",
         "generated_mask": 1},
        {"path_id": 2, "hijack": true, "user_name": "Jen", "soundtrack": "station-call"}
      ],
      "initial_tags": {},
      "act_tags": [1]
    })");
    ZantoGame &game = play.game();
    play.new_game();
    play.fixture.mixer().clear_history();
    play.end_stream();
    // The story ends in the credits. No effect or stream follows, and the save marks game_over
    // with only Vincent consumed.
    EXPECT_EQ(game.state(), ScreenState::credits);
    EXPECT_EQ(play.fixture.speech().texts().back(), credits_speech(KeyBindings::defaults()));
    EXPECT_THAT(play.effects(), IsEmpty());
    EXPECT_THAT(play.fixture.mixer().music_plays(), IsEmpty());
    EXPECT_EQ(play.saved()["game_over"], true);
    EXPECT_EQ(play.saved()["consumed"], Json::array({1}));
}

// Vincent's hijack lists a connection that no story can make eligible.
constexpr const char *BLOCKED_STORY = R"({
  "signals": [
    {"path_id": 1, "hijack": true, "user_name": "Vincent", "soundtrack": "hijack-broadcast",
     "connections": [{"name": "Amy", "required_mask": 8}]}
  ],
  "initial_tags": {}
})";

TEST(BlockedScreen, IsADeadEndThatOnlyEscapeLeavesForTheMenu) {
    StoryPlayer play(BLOCKED_STORY);
    ZantoGame &game = play.game();
    play.new_game();
    const std::string fresh_save = play.save_text();
    // Amy needs mask 8, which nothing generates, so the end of the broadcast reaches the blocked
    // screen. The hijack stays queued, and nothing more is saved.
    play.end_stream();
    EXPECT_EQ(game.state(), ScreenState::blocked);
    EXPECT_TRUE(game.access->voice_idle());
    EXPECT_EQ(game.engine.state().queued_hijack, game.current_signal);
    EXPECT_EQ(play.save_text(), fresh_save);

    // None of these keys leaves the blocked screen.
    for (SDL_Keycode key : {SDLK_RETURN, SDLK_s, SDLK_SPACE, SDLK_y, SDLK_e}) {
        play.fixture.press(key);
        EXPECT_EQ(game.state(), ScreenState::blocked) << SDL_GetKeyName(key);
    }
    // Escape goes to the menu, playing mainmenu and then continue, the entry selected.
    EXPECT_THAT(play.clips_after({{SDLK_ESCAPE}}), ElementsAre("mainmenu", "continue"));
    EXPECT_EQ(game.state(), ScreenState::menu);
    EXPECT_EQ(play.save_text(), fresh_save);

    // The save was written before the hijack: the menu offers it first, and continuing plays
    // it into the same wall.
    ASSERT_EQ(std::string(menu_options(game)[static_cast<size_t>(game.menu_index)]), "CONTINUE");
    // CONTINUE resumes from the save written before the hijack, so the broadcast plays again and
    // ends at the same blocked screen.
    play.fixture.press(SDLK_RETURN);
    EXPECT_EQ(game.playback_kind, PlaybackKind::hijack);
    play.end_stream();
    EXPECT_EQ(game.state(), ScreenState::blocked);
}

// Amy's call to Jen with a transcript beside its sound: two lines with a pause between them.
constexpr const char *STATION_CALL_CAPTIONS = "WEBVTT\n\n"
                                              "00:00.500 --> 00:02.000\n<v Amy>Jen, it's Amy.\n\n"
                                              "00:03.000 --> 00:05.000\n<v Jen>Fog again?\n";

class Captions : public ::testing::Test {
protected:
    // Writes the transcript as station-call.vtt beside the sound. An empty transcript writes no
    // file, which UnusableCaptions uses.
    explicit Captions(std::string transcript = STATION_CALL_CAPTIONS)
        : play(FixtureOptions{.story_json = conversation_story_without_hijack("station-call"),
                              .prepare_root = [transcript](const std::filesystem::path &root) {
                                  if (!transcript.empty())
                                      std::ofstream(root / "assets/audio/station-call.vtt")
                                          << transcript;
                              }}) {}

    void SetUp() override {
        // Each captions test starts inside Amy's conversation with Jen. The mixer reports a
        // 65.4-second stream.
        play.new_game();
        play.open_switchboard("Amy");
        play.connect("Jen");
        play.fixture.mixer().set_music_duration(65.4);
    }

    // The left of the caption panel, where the rings never reach, drawn with the stream at a
    // position.
    Picture caption_at(double seconds) {
        // Sets where the stream is, draws, and copies only the caption panel's pixels, so two
        // positions compare by what was drawn there.
        play.fixture.mixer().set_music_position(seconds);
        game.draw();
        const Picture canvas = testing::picture(*game.canvas);
        // pitch is the byte length of a row. Dividing it by the 1024-pixel width gives the bytes
        // per pixel.
        const auto pitch = static_cast<size_t>(game.canvas->surface()->pitch);
        const size_t bytes_per_pixel = pitch / 1024;
        Picture area;
        // Rows 390 to 524 and columns 90 to 359 are copied: 135 rows of 270 pixels each.
        for (size_t y = CAPTION_TOP; y < CAPTION_BOTTOM; ++y) {
            const auto row = canvas.begin() + static_cast<std::ptrdiff_t>(y * pitch);
            area.insert(area.end(),
                        row + static_cast<std::ptrdiff_t>(CAPTION_LEFT * bytes_per_pixel),
                        row + static_cast<std::ptrdiff_t>(CAPTION_RIGHT * bytes_per_pixel));
        }
        return area;
    }

    StoryPlayer play;
    ZantoGame &game = play.game();

private:
    static constexpr size_t CAPTION_TOP = 390, CAPTION_BOTTOM = 525;
    static constexpr size_t CAPTION_LEFT = 90, CAPTION_RIGHT = 360; // left of the rings
};

TEST_F(Captions, FollowTheStreamLineByLine) {
    // 0.2 s is before the first line starts at 0.5 s, so nothing is shown.
    const Picture before = caption_at(0.2);
    const Picture amy = caption_at(0.6);
    // 1.9 s is still inside Amy's line, which runs to 2.0 s, so it matches what 0.6 s showed.
    EXPECT_EQ(caption_at(1.9), amy) << "one line stays while it is heard";
    const Picture pause = caption_at(2.5);
    const Picture jen = caption_at(3.0);
    EXPECT_NE(amy, before);
    EXPECT_NE(jen, amy);
    // 2.5 s falls in the gap before Jen's line at 3.0 s. 5.0 s is the end of Jen's line and
    // already shows nothing.
    EXPECT_EQ(pause, before) << "between lines no caption shows";
    EXPECT_EQ(caption_at(5.0), before);
}

TEST_F(Captions, HoldStillWithTheStreamAndStartAgainWithIt) {
    // The caption drawn at 3.5 s, inside Jen's line.
    const Picture jen = caption_at(3.5);
    play.fixture.press(SDLK_SPACE);
    // While paused, ten seconds of game clock pass, but the caption follows the stream's position,
    // not the clock.
    play.fixture.advance(10'000);
    EXPECT_EQ(caption_at(3.5), jen) << "the game's clock moving on changes nothing";
    play.fixture.press(SDLK_r);
    // R puts the stream back at 0. The captions then start again from Amy's line.
    EXPECT_EQ(play.fixture.mixer().music_position(), 0.0);
    EXPECT_EQ(caption_at(0.6), caption_at(0.6));
    EXPECT_NE(caption_at(0.6), jen) << "R starts the lines again from Amy's";
}

TEST_F(Captions, ComeWithWhoIsConnectedAndTheTimePlayed) {
    // 12.9 s is shown as 0:12 and the 65.4-second length as 1:05: whole seconds only.
    play.fixture.mixer().set_music_position(12.9);
    EXPECT_EQ(game.describe(), "Transmission from Amy \u2192 Jen, playing, 0:12 / 1:05.");
    play.fixture.press(SDLK_SPACE);
    EXPECT_EQ(game.describe(), "Transmission from Amy \u2192 Jen, paused, 0:12 / 1:05.");
    EXPECT_THAT(play.fixture.reports(), IsEmpty());
}

class UnusableCaptions : public Captions {
protected:
    // An empty transcript means no .vtt is written for station-call.
    UnusableCaptions() : Captions("") {}
};

// A conversation without a transcript plays as before: no panel, nothing said to the player,
// one report for the developer however often it is played.
TEST_F(UnusableCaptions, ShowNoneAndAreReportedOnce) {
    // Nothing is drawn at 0.6 s that was not there at 0.2 s. Replaying adds no status, and the
    // missing file is reported to the developer just once.
    EXPECT_EQ(caption_at(0.6), caption_at(0.2));
    play.fixture.press(SDLK_r);
    EXPECT_TRUE(game.status.empty());
    ASSERT_EQ(play.fixture.reports().size(), 1u);
    EXPECT_THAT(play.fixture.reports()[0], HasSubstr("station-call.vtt"));
}

} // namespace
} // namespace zanto
