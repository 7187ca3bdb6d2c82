// Starting and continuing a story, the credits, and the Aether field by ear: the approach
// announcement, Tab, the beacon and the field's sound, through key events and the test clock.
#include "canvas/canvas.h"
#include "files/save_file.h"
#include "game/credits.h"
#include "game/help.h"
#include "game/menu.h"
#include "game/playback.h"
#include "support/game_fixture.h"
#include "support/state_edit.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace zanto {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using testing::FixtureOptions;
using testing::GameFixture;
using ::testing::IsEmpty;
using ::testing::StartsWith;

// Three callers whose names have clips; Jen's beacon names a sound the manifest does not have.
const char *const THREE_CALLERS = R"({"signals": [
    {"path_id": 1, "user_name": "Amy", "soundtrack": "beacon-mara",
     "connections": [{"name": "Lighthouse", "sound": "lighthouse-call"}]},
    {"path_id": 2, "user_name": "Vincent", "soundtrack": "Beacon-Tomas",
     "connections": [{"name": "Station", "sound": "station-call"}]},
    {"path_id": 3, "user_name": "Jen", "soundtrack": "no-such-beacon",
     "connections": [{"name": "Station", "sound": "station-call"}]}],
  "initial_tags": {}, "act_tags": [1, 2]})";

// The same callers with a radio hijack that breaks in as soon as the story starts.
const char *const HIJACK_AT_ONCE = R"({"signals": [
    {"path_id": 9, "hijack": true, "user_name": "Radio Hijack", "soundtrack": "hijack-broadcast"},
    {"path_id": 1, "user_name": "Amy", "connections": [{"name": "Lighthouse"}]}],
  "initial_tags": {}, "act_tags": [1, 2]})";

// The three fixed slots the field gives these callers in story order: Amy, Vincent, then Jen.
constexpr Point AMY{165, 155};
constexpr Point VINCENT{855, 150};
constexpr Point JEN{175, 435};

// Fixture options carrying the given story JSON.
FixtureOptions story(const char *json) {
    return FixtureOptions{true, false, json};
}

// Puts the receiver on a slot, turning the slot's integer point into the receiver's double
// coordinates.
void place_receiver(ZantoGame &game, Point at) {
    game.player = {static_cast<double>(at.x), static_cast<double>(at.y)};
}

// Counts how many times a clip appears in a clip history, for the tests about announcing once per
// arrival.
int count_of(const std::vector<std::string> &clips, const std::string &clip) {
    return static_cast<int>(std::count(clips.begin(), clips.end(), clip));
}

// Writes raw text to the game's save file, so a test can hand the game a malformed or hand-made
// save.
void write_save(ZantoGame &game, const std::string &text) {
    std::ofstream(game.save_file) << text;
}

TEST(NewGame, WritesTheSaveBeforeAnythingElseAndPlacesTheSignals) {
    GameFixture fixture(story(THREE_CALLERS));
    ZantoGame &game = fixture.game();
    // A left-over tag, a receiver on Vincent's slot and focus on the third signal: a new game must
    // reset all three.
    edit_state(game.engine)->tags.set("left over", 5);
    place_receiver(game, VINCENT);
    game.focus_index = 2;
    // The mixer history is cleared so that voice() shows only the clips the Enter press plays.
    fixture.mixer().clear_history();
    fixture.press(SDLK_RETURN);
    EXPECT_EQ(game.state(), ScreenState::aether);
    // The save is read back from disk and must equal the engine's state at once. The save's
    // failure message is printed if it cannot be read.
    const SaveRead saved = read_save_file(game.save_file);
    ASSERT_TRUE(saved.record.has_value()) << saved.failure;
    EXPECT_EQ(*saved.record, game.engine.to_save());
    EXPECT_EQ(game.engine.state().tags.get("left over"), 0) << "a fresh story";
    // A new game puts the receiver at the field's centre, (512, 288).
    EXPECT_EQ(game.player.x, 512.0);
    EXPECT_EQ(game.player.y, 288.0);
    EXPECT_EQ(game.focus_index, 0);
    // With no slots taken before, each caller gets its fixed slot.
    EXPECT_EQ(game.node_positions, (SlotMap{{1, AMY}, {2, VINCENT}, {3, JEN}}));
    // Only the aethermode clip plays. The empty status shows that nothing went wrong.
    EXPECT_THAT(fixture.voice(), ElementsAre("aethermode"));
    EXPECT_EQ(game.status, "");
}

TEST(NewGame, AHijackQueuedByTheFreshStoryBreaksInAtOnce) {
    GameFixture fixture(story(HIJACK_AT_ONCE));
    ZantoGame &game = fixture.game();
    fixture.press(SDLK_RETURN);
    EXPECT_EQ(game.state(), ScreenState::playback);
    EXPECT_EQ(game.playback_kind, PlaybackKind::hijack);
    // The hijack's entry sound is "bwee" on the sound-effect channel. A single music stream plays
    // the broadcast's .wav.
    EXPECT_THAT(fixture.mixer().keys(AccessAudio::SFX_CHANNEL), Contains("bwee"));
    ASSERT_EQ(fixture.mixer().music_plays().size(), 1u);
    EXPECT_THAT(fixture.mixer().music_plays()[0], ::testing::EndsWith("hijack-broadcast.wav"));
    // The save file already exists while the hijack plays, so NEW GAME saved first.
    EXPECT_TRUE(std::filesystem::exists(game.save_file)) << "saved before the hijack began";
}

TEST(Continue, WithoutASaveFileSaysSoAndStaysOnTheMenu) {
    GameFixture fixture;
    ZantoGame &game = fixture.game();
    fixture.mixer().clear_history();
    // continue_game is called directly. make_screen_changes then applies any screen it asked for;
    // here none, so the menu stays.
    continue_game(game);
    game.make_screen_changes();
    EXPECT_EQ(game.status, "No saved game found.");
    EXPECT_EQ(game.state(), ScreenState::menu);
    EXPECT_THAT(fixture.voice(), IsEmpty());
}

// A save whose mask is a string fails to load.
TEST(Continue, AMalformedSaveIsReportedAndTheMenuStays) {
    GameFixture fixture;
    ZantoGame &game = fixture.game();
    write_save(game, R"({"mask": "lots"})");
    // Clock time and a frame pass after the save is written, before DOWN is pressed. The ASSERT
    // confirms DOWN reaches entry 1 of the menu.
    fixture.advance(500);
    fixture.frame();
    fixture.press(SDLK_DOWN);
    ASSERT_EQ(game.menu_index, 1);
    fixture.mixer().clear_history();
    fixture.press(SDLK_RETURN);
    EXPECT_THAT(game.status, StartsWith("Could not load save: "));
    // The load failure names the field that could not be read.
    EXPECT_THAT(game.status, ::testing::HasSubstr("mask"));
    EXPECT_EQ(game.state(), ScreenState::menu);
    EXPECT_THAT(fixture.voice(), IsEmpty());
    // The malformed file still counts as a save, so the menu keeps five entries.
    EXPECT_EQ(menu_options(game).size(), 5u) << "CONTINUE stays while the file is there";
}

TEST(Continue, AFinishedStoryOpensTheCreditsWithoutAVoiceClip) {
    GameFixture fixture;
    ZantoGame &game = fixture.game();
    // game_over in the save sends CONTINUE to the credits instead of the field.
    write_save(game, R"({"mask": 3, "act_index": 2, "game_over": true})");
    fixture.press(SDLK_DOWN);
    fixture.mixer().clear_history();
    fixture.press(SDLK_RETURN);
    EXPECT_EQ(game.state(), ScreenState::credits);
    // The credits are spoken once through the screen reader. No voice clip plays, and the voice
    // channel is silent.
    EXPECT_EQ(fixture.speech().texts(),
              std::vector<std::string>{credits_speech(KeyBindings::defaults())});
    EXPECT_THAT(fixture.voice(), IsEmpty());
    EXPECT_FALSE(fixture.mixer().channel(AccessAudio::VOICE_CHANNEL).playing());
}

TEST(Continue, ResumesTheSavedStoryWithSlotsChosenFromWhereTheReceiverStands) {
    GameFixture fixture(story(THREE_CALLERS));
    ZantoGame &game = fixture.game();
    // Amy, path 1, is consumed in this save, so Vincent and Jen need slots.
    write_save(game, R"({"consumed": [1], "tags": {"trust": 4}})");
    place_receiver(game, VINCENT);
    // Slots left from before: the resumed game must place its signals again rather than keep
    // these.
    game.node_positions = {{1, AMY}, {2, VINCENT}};
    continue_game(game);
    game.make_screen_changes();
    EXPECT_EQ(game.state(), ScreenState::aether);
    EXPECT_EQ(game.engine.state().tags.get("trust"), 4);
    EXPECT_EQ(game.player.x, 855.0) << "the receiver is not moved";
    // Measured from (855, 150), Jen's slot (175, 435) is about 737 away, (170, 300) about 701, and
    // Amy's slot about 690. The two farthest go to paths 2 and 3 in that order.
    EXPECT_EQ(game.node_positions, (SlotMap{{2, {175, 435}}, {3, {170, 300}}}))
        << "the farthest free slots from (855, 150)";
    EXPECT_THAT(fixture.voice(), Contains("aethermode"));
}

TEST(Credits, KeysReturnToTheMenuOrReadTheCreditsAgain) {
    for (const SDL_Keycode leave : {SDLK_RETURN, SDLK_ESCAPE}) {
        GameFixture fixture;
        ZantoGame &game = fixture.game();
        game.go_to(ScreenState::credits);
        game.make_screen_changes();
        // R reads the credits again, so the screen reader has the credits text twice.
        fixture.press(SDLK_r);
        EXPECT_EQ(fixture.speech().texts(),
                  (std::vector<std::string>{credits_speech(KeyBindings::defaults()),
                                            credits_speech(KeyBindings::defaults())}));
        fixture.mixer().clear_history();
        fixture.press(leave);
        EXPECT_EQ(game.state(), ScreenState::menu);
        // Leaving plays the mainmenu clip. The screen reader's two entries stand: nothing
        // cancelled or added speech.
        EXPECT_THAT(fixture.voice(), ElementsAre("mainmenu"));
        EXPECT_EQ(fixture.speech().spoken.size(), 2u) << "the screen reader is not interrupted";
        fixture.press(SDLK_SPACE);
        EXPECT_EQ(game.state(), ScreenState::aether) << "back on the menu, NEW GAME starts again";
    }
}

TEST(Credits, SilenceTheFieldAndDropThePendingAnnouncement) {
    GameFixture fixture(story(THREE_CALLERS));
    ZantoGame &game = fixture.game();
    fixture.press(SDLK_RETURN);
    place_receiver(game, AMY);
    fixture.frame();
    // Standing on Amy with accessibility audio on, the horizontal guide and the ambient loop both
    // play. These are the preconditions the credits must silence.
    ASSERT_TRUE(fixture.mixer().channel(AccessAudio::HORIZONTAL_CHANNEL).playing());
    ASSERT_TRUE(fixture.mixer().channel(AccessAudio::AMBIENT_CHANNEL).playing());
    // A pending help announcement is set. It must be dropped, so that once the voice finishes only
    // the credits are spoken.
    game.pending_screen_reader_announcement = help_speech(KeyBindings::defaults());
    game.go_to(ScreenState::credits);
    game.make_screen_changes();
    // Every field and voice channel must be silent once the credits screen is applied.
    for (const int channel : {AccessAudio::VOICE_CHANNEL, AccessAudio::HORIZONTAL_CHANNEL,
                              AccessAudio::VERTICAL_CHANNEL, AccessAudio::AMBIENT_CHANNEL,
                              AccessAudio::PROXIMITY_CHANNEL})
        EXPECT_FALSE(fixture.mixer().channel(channel).playing()) << "channel " << channel;
    fixture.finish_voice();
    EXPECT_EQ(fixture.speech().texts(),
              std::vector<std::string>{credits_speech(KeyBindings::defaults())});
}

class Field : public ::testing::Test {
protected:
    // Each field test starts on a new game of THREE_CALLERS, with the mixer history cleared after
    // the NEW GAME clips.
    Field() : fixture(story(THREE_CALLERS)), game(fixture.game()) {
        fixture.press(SDLK_RETURN);
        fixture.mixer().clear_history();
    }

    // Holds a direction key for a number of frames.
    void steer(SDL_Scancode key, int frames) {
        // Movement is applied per frame while the key is held, so the frame count sets how far the
        // receiver goes.
        fixture.hold(key);
        for (int i = 0; i < frames; ++i)
            fixture.frame();
        fixture.release(key);
    }

    // The sounds started on the beacon channel, in order.
    std::vector<std::string> beacons() { return fixture.mixer().keys(Beacon::CHANNEL); }

    GameFixture fixture;
    ZantoGame &game;
};

TEST_F(Field, TheTargetsNameIsSpokenOncePerArrival) {
    // Starting right of Amy at her height, sixty frames of LEFT carry the receiver past her and
    // stop it at x 54, the left edge.
    game.player = {300.0, 155.0};
    steer(SDL_SCANCODE_LEFT, 60); // on past Amy to the left edge, out of reach again
    EXPECT_EQ(game.player.x, 54.0);
    EXPECT_EQ(count_of(fixture.voice(), "amy"), 1);
    // Out of reach again, no signal counts as announced. That is what lets a return count as a new
    // arrival.
    EXPECT_EQ(game.announced_signal_id, std::nullopt);
    // D moves right too. Twenty frames from the edge bring Amy back in reach, and her name is
    // spoken a second time.
    steer(SDL_SCANCODE_D, 20);
    EXPECT_EQ(count_of(fixture.voice(), "amy"), 2) << "coming back is a new arrival";
    EXPECT_EQ(game.announced_signal_id, 1);
}

TEST_F(Field, OppositeKeysCancelAndTheFieldStepRunsOnlyInTheField) {
    // LEFT and D held together cancel, so the receiver stays at 512.
    fixture.hold(SDL_SCANCODE_D);
    fixture.hold(SDL_SCANCODE_LEFT);
    fixture.frame();
    EXPECT_EQ(game.player.x, 512.0);
    // N leaves the field. With only D held after that, the frame moves nothing, because the field
    // step runs only in the field.
    fixture.press(SDLK_n);
    fixture.release(SDL_SCANCODE_LEFT);
    fixture.frame();
    EXPECT_EQ(game.player.x, 512.0) << "no movement in the log";
}

TEST_F(Field, TabJumpsOnFromTheFocusedSignalAndNamesIt) {
    // Focus starts on the first signal, so Tab jumps to the second, Vincent, and plays his name
    // clip.
    fixture.press(SDLK_TAB);
    EXPECT_EQ(game.player.x, VINCENT.x);
    EXPECT_EQ(game.player.y, VINCENT.y);
    EXPECT_THAT(fixture.voice(), ElementsAre("vincent"));
    // The frame after the jump counts as an arrival and names Vincent again.
    fixture.frame();
    EXPECT_THAT(fixture.voice(), ElementsAre("vincent", "vincent"))
        << "arriving is announced from the start again";
    // Left and right Shift both step back: from index 1 to 0, then around to 2, which is Jen.
    fixture.press(SDLK_TAB, false, KMOD_LSHIFT);
    fixture.press(SDLK_TAB, false, KMOD_RSHIFT);
    EXPECT_EQ(game.player.x, JEN.x) << "two steps back from the second is the third";
    EXPECT_EQ(game.focus_index, 2);

    // Consuming Jen leaves two signals, so focus 2 is past the end. Tab then lands on index 1,
    // Vincent.
    game.engine._consume(*game.engine.state().active[2]);
    fixture.press(SDLK_TAB);
    EXPECT_EQ(game.focus_index, 1) << "on from beyond the end of the shrunk list";
    EXPECT_EQ(game.player.x, VINCENT.x);
}

TEST_F(Field, ShiftTabFromANewGameGoesToTheLastSignal) {
    // From a new game's focus on index 0, one step back goes around to the last signal, Jen.
    fixture.press(SDLK_TAB, false, KMOD_LSHIFT);
    EXPECT_EQ(game.player.x, JEN.x);
    EXPECT_EQ(game.player.y, JEN.y);
    EXPECT_THAT(fixture.voice(), ElementsAre("jen"));
}

TEST_F(Field, EnterInterceptsOnlyWithATarget) {
    // Enter and E with no signal in reach leave the field as it is.
    fixture.press(SDLK_RETURN);
    fixture.press(SDLK_e);
    EXPECT_EQ(game.state(), ScreenState::aether);
    place_receiver(game, AMY);
    // With the receiver on Amy's slot, E opens the interception prompt for path 1.
    fixture.press(SDLK_e);
    EXPECT_EQ(game.state(), ScreenState::intercept_confirm);
    ASSERT_NE(game.current_signal, nullptr);
    EXPECT_EQ(game.current_signal->path_id, 1);
}

TEST_F(Field, NoBeaconWhileAccessibilityAudioIsOn) {
    place_receiver(game, AMY);
    for (int i = 0; i < 5; ++i)
        fixture.frame();
    // Accessibility audio is on by default: the horizontal guide plays and the beacon channel
    // stays unused.
    EXPECT_THAT(beacons(), IsEmpty());
    EXPECT_TRUE(fixture.mixer().channel(AccessAudio::HORIZONTAL_CHANNEL).playing());
}

TEST_F(Field, WithAccessibilityAudioOffTheTargetLoopsItsBeaconQuietly) {
    // F2 turns accessibility audio off, so the target's own beacon takes over from the guides.
    fixture.press(SDLK_F2);
    place_receiver(game, AMY);
    fixture.mixer().clear_history();
    fixture.frame();
    fixture.frame();
    // Two frames on Amy start her beacon once. The second frame keeps the loop running rather than
    // starting it again.
    EXPECT_THAT(beacons(), ElementsAre("beacon-mara")) << "started once, kept after";
    EXPECT_TRUE(fixture.mixer().channel(Beacon::CHANNEL).plays[0].loop);
    const std::vector<std::string> &calls = fixture.mixer().calls();
    // Positions in the mixer's call log. The beacon's volume, 0.4 on both sides, must be set
    // earlier in the log than the loop starts.
    const auto volume = std::find(calls.begin(), calls.end(), "volume 1 0.400 0.400");
    const auto loop = std::find(calls.begin(), calls.end(), "loop 1 beacon-mara");
    EXPECT_LT(volume, loop) << "the volume is set before the loop starts";
    EXPECT_FALSE(fixture.mixer().channel(AccessAudio::HORIZONTAL_CHANNEL).playing());

    // Vincent's soundtrack is written Beacon-Tomas but plays under the key beacon-tomas.
    place_receiver(game, VINCENT);
    fixture.frame();
    EXPECT_THAT(beacons(), ElementsAre("beacon-mara", "beacon-tomas"));
    EXPECT_EQ(game.beacon->key(), "beacon-tomas");

    // Jen's soundtrack names no sound, so the beacon stops and its key is cleared.
    place_receiver(game, JEN);
    fixture.frame();
    EXPECT_FALSE(fixture.mixer().channel(Beacon::CHANNEL).playing()) << "Jen's does not resolve";
    EXPECT_EQ(game.beacon->key(), "");

    place_receiver(game, AMY);
    fixture.frame();
    EXPECT_TRUE(fixture.mixer().channel(Beacon::CHANNEL).playing());
    // Back on Amy her beacon plays again, and her sound has still been decoded only once.
    EXPECT_EQ(fixture.mixer().decode_count(*game.audio_path("beacon-mara")), 1)
        << "decoded sounds stay cached";

    // F2 turns accessibility audio back on. The next frame stops the beacon.
    fixture.press(SDLK_F2);
    fixture.frame();
    EXPECT_FALSE(fixture.mixer().channel(Beacon::CHANNEL).playing()) << "switched back on";
}

TEST_F(Field, ABeaconSilencedByAStreamStartsAgainBackInTheField) {
    fixture.press(SDLK_F2);
    place_receiver(game, AMY);
    fixture.frame();
    // The conversation stream silences the beacon for as long as it plays.
    ASSERT_TRUE(play_music(game, "lighthouse-call"));
    EXPECT_FALSE(fixture.mixer().channel(Beacon::CHANNEL).playing()) << "the stream silences it";
    fixture.mixer().finish_music();
    // After the stream ends, the next frame starts Amy's beacon a second time.
    fixture.frame();
    EXPECT_THAT(beacons(), ElementsAre("beacon-mara", "beacon-mara"))
        << "the same target's beacon loops again";
}

TEST_F(Field, ABeaconThatFailsToDecodeIsTriedAgainNextStep) {
    fixture.press(SDLK_F2);
    place_receiver(game, AMY);
    const std::string mara = *game.audio_path("beacon-mara");
    // Decoding Amy's beacon fails for this frame. Allowing it again lets the very next frame start
    // the loop.
    fixture.mixer().fail_decoding(mara);
    fixture.frame();
    EXPECT_FALSE(fixture.mixer().channel(Beacon::CHANNEL).playing());
    fixture.mixer().allow_decoding(mara);
    fixture.frame();
    EXPECT_TRUE(fixture.mixer().channel(Beacon::CHANNEL).playing());
}

TEST_F(Field, EscapeStopsTheBeaconAndReturnsToTheMenu) {
    fixture.press(SDLK_F2);
    place_receiver(game, AMY);
    fixture.frame();
    // F2 turns accessibility audio back on, but the beacon runs until the next field step.
    fixture.press(SDLK_F2);
    ASSERT_TRUE(fixture.mixer().channel(Beacon::CHANNEL).playing()) << "until the next step";
    // Escape stops it at once, without waiting for a step, and the menu's clip plays.
    fixture.press(SDLK_ESCAPE);
    EXPECT_EQ(game.state(), ScreenState::menu);
    EXPECT_FALSE(fixture.mixer().channel(Beacon::CHANNEL).playing());
    EXPECT_THAT(fixture.voice(), Contains("mainmenu"));
}

TEST_F(Field, GuidesAndEnvironmentFallSilentInTheFirstFrameOutsideTheField) {
    fixture.frame();
    // In the field the vertical guide and the proximity sound play.
    ASSERT_TRUE(fixture.mixer().channel(AccessAudio::VERTICAL_CHANNEL).playing());
    ASSERT_TRUE(fixture.mixer().channel(AccessAudio::PROXIMITY_CHANNEL).playing());
    // L opens the achievements. The first frame there silences guides and environment alike.
    fixture.press(SDLK_l);
    EXPECT_EQ(game.state(), ScreenState::achievements);
    fixture.frame();
    for (const int channel : {AccessAudio::HORIZONTAL_CHANNEL, AccessAudio::VERTICAL_CHANNEL,
                              AccessAudio::AMBIENT_CHANNEL, AccessAudio::PROXIMITY_CHANNEL})
        EXPECT_FALSE(fixture.mixer().channel(channel).playing()) << "channel " << channel;
}

TEST_F(Field, GuidesFollowSignalsPlacedWhileAwayFromTheField) {
    // N leaves the field. The signal consumed while away loses its slot on the next frame all the
    // same.
    fixture.press(SDLK_n);
    game.engine._consume(*game.engine.state().active[0]);
    fixture.frame();
    EXPECT_EQ(game.node_positions.count(1), 0u) << "slots follow the story in every state";
}

TEST_F(Field, DrawsTheSignalsTheReceiverAndTheHint) {
    place_receiver(game, AMY);
    fixture.frame();
    game.draw();
    // Three pixels into Amy's dot, the target in reach is drawn in CYAN.
    const SDL_Color dot = game.canvas->pixel(AMY.x + 3, AMY.y + 3);
    EXPECT_EQ(std::tie(dot.r, dot.g, dot.b), std::tie(CYAN.r, CYAN.g, CYAN.b))
        << "the target's dot is bright";
    // Vincent, out of reach, is drawn in a dimmer (60, 135, 145).
    const SDL_Color far = game.canvas->pixel(VINCENT.x + 3, VINCENT.y);
    EXPECT_EQ(std::tuple(far.r, far.g, far.b), std::tuple(60, 135, 145)) << "out of reach";
    // Fourteen pixels right of the receiver's centre lies an arm of its cross, drawn in PALE.
    const SDL_Color arm = game.canvas->pixel(AMY.x + 14, AMY.y);
    EXPECT_EQ(std::tie(arm.r, arm.g, arm.b), std::tie(PALE.r, PALE.g, PALE.b))
        << "the receiver's cross";
}

} // namespace
} // namespace zanto
