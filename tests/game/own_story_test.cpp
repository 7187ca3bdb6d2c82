// A story of the author's own, played as `zanto --data DIR` plays it: its sounds found before
// the game's, its save kept apart, the screen reader standing in for the voices it lacks, and
// the story read again on F6 or when its files change.
#include "game/story_folder.h"
#include "support/game_fixture.h"
#include "support/state_edit.h"
#include "support/story_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

namespace zanto {
namespace {

using ::testing::Contains;
using testing::FixtureOptions;
using testing::GameFixture;
using ::testing::HasSubstr;

// Mara's name has no clip in the story or the game; Tomas's call is the story's own sound.
const char *const OWN_STORY = R"({"signals": [
    {"path_id": 1, "user_name": "Mara", "soundtrack": "beacon-mara", "tag_changes": {"trust": 2},
     "connections": [{"name": "Lighthouse", "mask": 1, "sound": "lighthouse-call"}]},
    {"path_id": 2, "user_name": "Tomas", "soundtrack": "beacon-tomas",
     "connections": [{"name": "Station", "sound": "tomas-call"}]}],
  "initial_tags": {"trust": 0}, "act_tags": [1, 2],
  "notes": {"first": "The harbour lights flicker."}})";

// The same story with a third caller, Ines, on offer from the start.
const char *const OWN_STORY_WITH_INES = R"({"signals": [
    {"path_id": 1, "user_name": "Mara", "soundtrack": "beacon-mara", "tag_changes": {"trust": 2},
     "connections": [{"name": "Lighthouse", "mask": 1, "sound": "lighthouse-call"}]},
    {"path_id": 2, "user_name": "Tomas", "soundtrack": "beacon-tomas",
     "connections": [{"name": "Station", "sound": "tomas-call"}]},
    {"path_id": 3, "user_name": "Ines", "soundtrack": "beacon-mara",
     "connections": [{"name": "Station", "sound": "tomas-call"}]}],
  "initial_tags": {"trust": 0}, "act_tags": [1, 2]})";

// Builds fixture options for a story kept under mystory/data in the fixture's root. Passing watch
// as true also asks the game to look at the story's files for changes; only the last test here
// does that.
FixtureOptions own_story(bool watch = false) {
    FixtureOptions options;
    // The story folder is given relative to the root, as `--data DIR` would name it. Every file
    // written below sits under root/mystory/data.
    options.story_folder = "mystory/data";
    options.watch_story = watch;
    // The callback lays out the story on disk under the root it is handed: the story, its
    // manifest, and a recordings folder holding two sounds and one file that is not a sound.
    options.prepare_root = [](const std::filesystem::path &root) {
        // Makes data and recordings in one call. The ofstreams below write nothing if their folder
        // is missing.
        std::filesystem::create_directories(root / "mystory" / "data" / "recordings");
        // game_data.json is the file write_story overwrites later, so the reload tests start from
        // OWN_STORY.
        std::ofstream(root / "mystory" / "data" / "game_data.json") << OWN_STORY;
        // The manifest names only tomas-call and yes. Its paths are resolved against mystory, the
        // folder above the story's data, so yes becomes mystory/assets/audio/story-yes.wav.
        std::ofstream(root / "mystory" / "data" / "media_manifest.json")
            << R"({"audio": {"tomas-call": "assets/audio/tomas-call.mp3",
                              "yes": "assets/audio/story-yes.wav"}})";
        // Two recordings share the stem aethermode but differ in case and extension. The first
        // test expects the .wav to be chosen over the .mp3.
        std::ofstream(root / "mystory" / "data" / "recordings" / "Aethermode.wav") << "RIFF";
        std::ofstream(root / "mystory" / "data" / "recordings" / "aethermode.mp3") << "ID3";
        // This file sits among the recordings but is not a sound, so audio_path("notes") must find
        // nothing.
        std::ofstream(root / "mystory" / "data" / "recordings" / "notes.txt") << "not a sound";
    };
    return options;
}

// Overwrites the story on disk. The running game keeps the story it already read until a reload.
void write_story(GameFixture &fixture, const std::string &json) {
    std::ofstream(fixture.root() / "mystory" / "data" / "game_data.json") << json;
}

// Starts a new story from the menu and lets the field settle.
void start_story(GameFixture &fixture) {
    // The screen change takes effect in make_screen_changes. The frame after it lets the field
    // settle before the test looks at it.
    fixture.game().go_to(ScreenState::aether);
    fixture.game().make_screen_changes();
    fixture.frame();
}

// Returns an empty string when nothing has been spoken, so a comparison fails plainly instead of
// calling back() on an empty vector.
std::string last_spoken(GameFixture &fixture) {
    const auto texts = fixture.speech().texts();
    return texts.empty() ? "" : texts.back();
}

// Sounds are looked up in three places in order: the story's recordings, then the story's
// manifest, then the game's own sounds.
TEST(OwnStory, SoundsComeFromRecordingsThenTheStoryThenTheGame) {
    GameFixture fixture(own_story());
    ZantoGame &game = fixture.game();
    const std::filesystem::path story = fixture.root() / "mystory";
    // Both of OWN_STORY's signals are loaded, which shows the game read the story folder and not
    // the shipped story.
    EXPECT_EQ(game.data.signals.size(), 2u);
    struct Case {
        const char *reference;
        std::filesystem::path file;
    };
    // Each case pairs a reference with the file audio_path must return. The reference is printed
    // with any failure.
    for (const Case &c : {
             // A recording wins, the preferred extension first, whatever its case.
             Case{"aethermode", story / "data" / "recordings" / "Aethermode.wav"},
             Case{"sounds/AETHERMODE", story / "data" / "recordings" / "Aethermode.wav"},
             // The story's manifest, relative to the folder above the story's data.
             Case{"yes", story / "assets" / "audio" / "story-yes.wav"},
             Case{"tomas-call", story / "assets" / "audio" / "tomas-call.mp3"},
             // The game's own prompts for the rest.
             Case{"mainmenu", fixture.root() / "assets" / "audio" / "mainmenu.wav"},
         })
        EXPECT_EQ(game.audio_path(c.reference), c.file.string()) << c.reference;
    // notes.txt is skipped because it is not a sound, and no manifest names notes, so the lookup
    // yields nullopt.
    EXPECT_EQ(game.audio_path("notes"), std::nullopt);
    // No recording or manifest entry gives Mara's name a clip. The next test relies on this: the
    // name goes to the screen reader instead.
    EXPECT_EQ(game.audio_path("name-mara"), std::nullopt);
}

// A story folder's save lives in a stories folder beside the shipped save, in a subfolder made for
// that story folder.
TEST(OwnStory, EachStoryFolderHasASaveOfItsOwnApartFromTheShippedOne) {
    const Environment environment = [](const char *name) -> std::optional<std::string> {
        if (std::string(name) == "LOCALAPPDATA")
            return "/home/ana/.local/share";
        return std::nullopt;
    };
    const std::filesystem::path shipped = save_file_path(true, "/usr/share", environment);
    const std::filesystem::path first = story_save_file("/home/ana/harbour/data", environment);
    // Both story folders end in a folder called harbour, yet their saves must differ, so the last
    // folder name alone does not pick the save.
    const std::filesystem::path second = story_save_file("/home/ana/other/harbour", environment);
    EXPECT_NE(first, shipped);
    EXPECT_NE(first, second);
    // A trailing slash names the same folder and must give the same save.
    EXPECT_EQ(first, story_save_file("/home/ana/harbour/data/", environment));
    // The story save sits two levels down from the shipped save's folder: stories, then the
    // story's own subfolder.
    EXPECT_EQ(first.parent_path().parent_path(), shipped.parent_path() / "stories");
    // The first folder ends in harbour/data. Its subfolder is named from harbour, the folder above
    // data, followed by a dash and a part that keeps it apart from the second folder's.
    EXPECT_THAT(first.parent_path().filename().string(), ::testing::StartsWith("harbour-"));
    EXPECT_EQ(first.filename(), "savegame.json");
}

TEST(OwnStory, TheScreenReaderSaysWhatTheStoryHasNoVoiceFor) {
    GameFixture fixture(own_story());
    ZantoGame &game = fixture.game();
    start_story(fixture);
    // Mara has no name clip, so say_name sends her name to the screen reader as text.
    game.say_name("Mara");
    EXPECT_EQ(last_spoken(fixture), "Mara");
    // The interception prompt's clips play first; the caller's name follows them, then the call.
    game.current_signal = game.engine.state().active[0];
    game.go_to(ScreenState::intercept_confirm);
    game.make_screen_changes();
    // On the interception prompt the name is held as pending rather than spoken at once, so that
    // the prompt's clips come first.
    EXPECT_EQ(game.pending_screen_reader_announcement, "Mara");
    // A note with its clip is not read out as well.
    game.say({"l-first"});
    EXPECT_EQ(game.pending_screen_reader_announcement, "Mara");
}

TEST(OwnStory, ReloadKeyKeepsTheStoryAndTheReceiverWhereTheNewStoryHoldsThem) {
    GameFixture fixture(own_story());
    ZantoGame &game = fixture.game();
    start_story(fixture);
    // Bit 16 is used by no signal or connection in either story. It survives only if the reload
    // carries the state over rather than starting again.
    edit_state(game.engine)->mask = 1 << 4;
    edit_state(game.engine)->notes = {"first"};
    // The receiver is moved away from where a new game puts it, so a receiver left in place can be
    // told apart from one reset.
    game.player = {300.0, 200.0};
    write_story(fixture, OWN_STORY_WITH_INES);
    fixture.press(SDLK_F6);
    EXPECT_EQ(game.state(), ScreenState::aether);
    EXPECT_EQ(game.data.signals.size(), 3u);
    // Ines, path 3, joins paths 1 and 2 under the kept state without a new game.
    EXPECT_EQ(testing::active_paths(game.engine), (std::vector<int64_t>{1, 2, 3}));
    EXPECT_EQ(game.engine.state().mask, 1 << 4);
    EXPECT_EQ(game.engine.state().notes, std::vector<std::string>{"first"});
    EXPECT_EQ(game.player.x, 300.0);
    EXPECT_EQ(game.player.y, 200.0);
    EXPECT_EQ(last_spoken(fixture), "Story reloaded.");
}

TEST(OwnStory, TheReloadKeyCanBeRebound) {
    GameFixture fixture(own_story());
    ZantoGame &game = fixture.game();
    start_story(fixture);
    KeyBindings bindings = KeyBindings::defaults();
    // The ASSERT stops the test unless bind reports nothing for F7.
    ASSERT_EQ(bindings.bind(Action::reload_story, {SDLK_F7, false}), std::nullopt);
    game.set_key_bindings(bindings);
    write_story(fixture, OWN_STORY_WITH_INES);
    fixture.press(SDLK_F6);
    // After the rebinding, F6 reads nothing from disk, so the rewritten story's third caller stays
    // out.
    EXPECT_EQ(game.data.signals.size(), 2u) << "F6 is no longer the reload key";
    fixture.press(SDLK_F7);
    EXPECT_EQ(game.data.signals.size(), 3u);
}

TEST(OwnStory, ARecordingDroppedInPlaysFromTheNextReload) {
    GameFixture fixture(own_story());
    ZantoGame &game = fixture.game();
    const std::filesystem::path recording =
        fixture.root() / "mystory" / "data" / "recordings" / "mainmenu.ogg";
    // This first say decodes the game's own mainmenu sound, and the decoded sound is kept.
    game.say({"mainmenu"}); // decoded from the game's own sound, and kept
    std::ofstream(recording) << "OggS";
    // The recording exists now, but the lookup kept from the first say is used again, so the
    // recording is decoded 0 times.
    game.say({"mainmenu"});
    EXPECT_EQ(fixture.mixer().decode_count(recording.string()), 0);
    // The reload looks at the story's folders again, so the next say finds the recording and
    // decodes it once.
    fixture.press(SDLK_F6);
    game.say({"mainmenu"});
    EXPECT_EQ(fixture.mixer().decode_count(recording.string()), 1);
}

TEST(OwnStory, AReloadOnTheSwitchboardTakesTheInterceptionBack) {
    GameFixture fixture(own_story());
    ZantoGame &game = fixture.game();
    start_story(fixture);
    game.current_signal = game.engine.state().active[0];
    // Accepting applies Mara's tag_changes, so trust goes from 0 to 2 while the switchboard is
    // open.
    game.connections = game.engine.accept_interception(*game.current_signal);
    game.go_to(ScreenState::connections);
    game.make_screen_changes();
    ASSERT_EQ(game.engine.state().tags.get("trust"), 2);
    fixture.press(SDLK_F6);
    EXPECT_EQ(game.state(), ScreenState::aether);
    // Trust is back at its initial 0, and the caller and the offered connections are cleared: the
    // reload undoes the accepted interception instead of keeping it.
    EXPECT_EQ(game.engine.state().tags.get("trust"), 0);
    EXPECT_EQ(game.current_signal, nullptr);
    EXPECT_TRUE(game.connections.empty());
}

TEST(OwnStory, AStoryThatNoLongerFitsStartsAgainAndSaysWhy) {
    GameFixture fixture(own_story());
    ZantoGame &game = fixture.game();
    start_story(fixture);
    // The state is in act 2 with Mara consumed. Neither fits the one-act story written next, so
    // both are expected to be reset.
    edit_state(game.engine)->act_index = 2;
    edit_state(game.engine)->consumed = PathSet(std::set<int64_t>{1});
    std::string one_act = OWN_STORY;
    // "[1, 2]" first appears as the act_tags list; its 6 characters are replaced so that the story
    // has a single act tag.
    one_act.replace(one_act.find("[1, 2]"), 6, "[1]");
    write_story(fixture, one_act);
    fixture.press(SDLK_F6);
    // The state starts again: act 0, path 1 no longer consumed, and both signals active. The
    // message gives the reason, quoting the bad act_index and the range 0 .. 1.
    EXPECT_EQ(game.engine.state().act_index, 0);
    EXPECT_EQ(game.engine.state().consumed.count(1), 0u);
    EXPECT_EQ(testing::active_paths(game.engine), (std::vector<int64_t>{1, 2}));
    EXPECT_EQ(last_spoken(fixture), "Story reloaded and started again: act_index 2 is outside "
                                    "0 .. 1, the acts of this story.");
}

TEST(OwnStory, AStoryThatCannotBeReadIsShownAndTheOldOnePlaysOn) {
    GameFixture fixture(own_story());
    ZantoGame &game = fixture.game();
    start_story(fixture);
    edit_state(game.engine)->mask = 1 << 4;
    // path_id is given as a string, so reading the story fails.
    write_story(fixture, R"({"signals": [{"path_id": "one"}]})");
    fixture.press(SDLK_F6);
    // The failed read leaves the old story, with its two signals and the edited mask, playing on.
    EXPECT_EQ(game.data.signals.size(), 2u);
    EXPECT_EQ(game.engine.state().mask, 1 << 4);
    // The failure is shown in the status, which names the file that could not be read, and the
    // failure cue plays on the sound-effect channel.
    EXPECT_THAT(game.status, HasSubstr("The story was not reloaded: "));
    EXPECT_THAT(game.status, HasSubstr("game_data.json"));
    EXPECT_THAT(fixture.mixer().keys(AccessAudio::SFX_CHANNEL), Contains(FAILURE_CUE));
}

TEST(OwnStory, AWatchedStoryIsReloadedWhenItsFilesChange) {
    // The same steps run with and without watching: only the watched story may pick up the
    // rewritten file.
    for (const bool watch : {true, false}) {
        GameFixture fixture(own_story(watch));
        ZantoGame &game = fixture.game();
        start_story(fixture);
        write_story(fixture, OWN_STORY_WITH_INES);
        // A frame, then STORY_LOOK_INTERVAL_MS of clock, then a frame: a look for changes falls
        // between the two frames, so a watched story holds three signals afterwards.
        fixture.frame();
        fixture.advance(STORY_LOOK_INTERVAL_MS);
        fixture.frame();
        EXPECT_EQ(game.data.signals.size(), watch ? 3u : 2u) << "watched: " << watch;
        // Nothing changed since: no second reload.
        const size_t spoken = fixture.speech().texts().size();
        fixture.advance(STORY_LOOK_INTERVAL_MS);
        fixture.frame();
        EXPECT_EQ(fixture.speech().texts().size(), spoken);
    }
}

} // namespace
} // namespace zanto
