// The shipped story played from the main menu to its credits by key events alone, along two
// routes with different endings: every call intercepted and connected by name, every stream
// played out, every hijack taken as it breaks in, the save checked after each finished
// transmission, and a game continued from its save in a fresh start of the program.
#include "files/save_file.h"
#include "game/credits.h"
#include "game/story_player.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

namespace zanto {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using testing::FixtureOptions;
using testing::StoryPlayer;

const FixtureOptions SHIPPED{.shipped_story = true, .story_json = {}};

// One transmission of a route: a call the player intercepts, or a hijack that breaks in.
struct Step {
    enum Kind { call, hijack };
    Kind kind;
    const char *caller;      // the user_name of the signal
    const char *destination; // the connection chosen; none for a hijack without connections
};

Step call(const char *caller, const char *destination) {
    return {Step::call, caller, destination};
}
Step hijack(const char *caller, const char *destination = nullptr) {
    return {Step::hijack, caller, destination};
}

// The shipped clips are files named otherwise than their keys; the mixer hears the files.
std::vector<std::string> files_of(const ZantoGame &game, std::initializer_list<const char *> keys) {
    std::vector<std::string> files;
    for (const char *key : keys)
        files.push_back(fakes::RecordingMixer::key_of(game.audio_path(key).value_or(key)));
    return files;
}

std::set<int64_t> active_paths(const ZantoGame &game) {
    std::set<int64_t> paths;
    for (const Signal *signal : game.engine.state().active)
        paths.insert(signal->path_id);
    return paths;
}

template <class T> bool is_prefix(const std::vector<T> &prefix, const std::vector<T> &whole) {
    return prefix.size() <= whole.size() && std::equal(prefix.begin(), prefix.end(), whole.begin());
}

// The save holds the story as it stands, with the signal of the finished transmission used
// up; a hijack that broke in after the save has recorded its rewards since.
void expect_saved_after(StoryPlayer &play, int64_t path) {
    const SaveRead read = read_save_file(play.game().save_file);
    ASSERT_TRUE(read.record) << read.failure;
    const SaveRecord &saved = *read.record;
    const SaveRecord now = play.game().engine.to_save();
    EXPECT_THAT(saved.consumed, Contains(path));
    EXPECT_EQ(saved.consumed, now.consumed);
    EXPECT_EQ(saved.mask, now.mask);
    EXPECT_TRUE(saved.tags == now.tags);
    EXPECT_EQ(saved.act_index, now.act_index);
    EXPECT_EQ(saved.game_over, now.game_over);
    EXPECT_TRUE(is_prefix(saved.notes, now.notes));
    EXPECT_TRUE(is_prefix(saved.achievements, now.achievements));
}

void play_step(StoryPlayer &play, const Step &step) {
    ZantoGame &game = play.game();
    int64_t path = 0;
    if (step.kind == Step::hijack) {
        ASSERT_EQ(game.state(), ScreenState::playback);
        ASSERT_EQ(game.playback_kind, PlaybackKind::hijack);
        ASSERT_NE(game.current_signal, nullptr);
        ASSERT_EQ(game.current_signal->user_name, step.caller);
        path = game.current_signal->path_id;
        ASSERT_NO_FATAL_FAILURE(play.end_stream());
        if (step.destination == nullptr) {
            expect_saved_after(play, path);
            return;
        }
        ASSERT_EQ(game.state(), ScreenState::connections);
    } else {
        ASSERT_EQ(game.state(), ScreenState::aether);
        ASSERT_NO_FATAL_FAILURE(play.open_switchboard(step.caller));
        path = game.current_signal->path_id;
    }
    ASSERT_NO_FATAL_FAILURE(play.connect(step.destination));
    ASSERT_NO_FATAL_FAILURE(play.end_stream());
    expect_saved_after(play, path);
}

void play_route(StoryPlayer &play, const std::vector<Step> &steps) {
    for (const Step &step : steps) {
        SCOPED_TRACE(::testing::Message()
                     << step.caller << " -> " << (step.destination ? step.destination : "(none)"));
        play_step(play, step);
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

void expect_credits(StoryPlayer &play, int64_t ending_achievement) {
    ZantoGame &game = play.game();
    EXPECT_EQ(game.state(), ScreenState::credits);
    EXPECT_EQ(play.fixture.speech().texts().back(), credits_speech(KeyBindings::defaults()));
    EXPECT_THAT(game.engine.state().achievements, Contains(ending_achievement));
    const SaveRead read = read_save_file(game.save_file);
    ASSERT_TRUE(read.record);
    EXPECT_TRUE(read.record->game_over);
    EXPECT_THAT(read.record->achievements, Contains(ending_achievement));
}

TEST(ShippedStory, TheFirstTransmissionsAreSpokenStepByStep) {
    StoryPlayer play(SHIPPED);
    ZantoGame &game = play.game();
    play.fixture.mixer().clear_history();
    play.new_game();
    // The fog warning breaks in at once.
    EXPECT_EQ(game.playback_kind, PlaybackKind::hijack);
    EXPECT_EQ(play.effects(), files_of(game, {"bwee"}));
    EXPECT_THAT(play.fixture.mixer().music_plays(),
                ElementsAre(*game.audio_path("Broadcasts/HJ-Fog-Warning")));
    EXPECT_THAT(game.engine.state().notes, ElementsAre("fog-night"));

    play.fixture.mixer().clear_history();
    play.end_stream();
    play.fixture.finish_voice();
    EXPECT_EQ(game.state(), ScreenState::aether);
    EXPECT_EQ(play.fixture.voice(), files_of(game, {"aethermode"}));
    expect_saved_after(play, 1);

    play.tune_to("Amy");
    EXPECT_EQ(play.clips_after({{SDLK_RETURN}}), files_of(game, {"intercepted-id", "amy", "yes"}));
    EXPECT_EQ(play.clips_after({{SDLK_y}}),
              files_of(game, {"switchboardmode", "possible connections", "vincent"}));
    EXPECT_EQ(play.clips_after({{SDLK_RIGHT}}), files_of(game, {"mayorsoffice"}));
    EXPECT_EQ(play.clips_after({{SDLK_RETURN}}),
              files_of(game, {"confirmconnect", "amy", "mayorsoffice", "yes"}));
    play.fixture.mixer().clear_history();
    play.fixture.press(SDLK_y);
    EXPECT_EQ(play.effects(), files_of(game, {"bleep1"}));
    EXPECT_THAT(play.fixture.mixer().music_plays(),
                ElementsAre(*game.audio_path("tx-amy-mayorsoffice")));
    EXPECT_THAT(game.engine.state().notes, ElementsAre("fog-night", "demolition-1985"));

    play.fixture.mixer().clear_history();
    play.end_stream();
    play.fixture.finish_voice();
    EXPECT_EQ(game.state(), ScreenState::aether);
    EXPECT_EQ(play.fixture.voice(), files_of(game, {"aethermode"}));
    expect_saved_after(play, 4);
}

// The program started again on the first game's save file, and CONTINUE chosen: the story
// goes on where the first game saved it.
void continue_in(StoryPlayer &second, StoryPlayer &first) {
    std::filesystem::copy_file(first.game().save_file, second.game().save_file);
    second.fixture.press(SDLK_DOWN); // CONTINUE, offered now that a save exists
    second.fixture.mixer().clear_history();
    second.fixture.press(SDLK_RETURN);
    EXPECT_TRUE(second.game().engine.to_save() == first.game().engine.to_save());
    EXPECT_EQ(active_paths(second.game()), active_paths(first.game()));
}

// Anchored in 1985, young Louise's call dropped, the tower pulled down: at dawn the device is
// switched off. The program is started again in the middle of act two.
TEST(ShippedStory, QuietHarbourFromNewGameToTheCredits) {
    StoryPlayer first(SHIPPED);
    first.new_game();
    play_route(first, {
                          hijack("Radio Hijack"),
                          call("Amy", "Mayor's Office"),
                          call("Max", "Open Mic"),
                          call("Luigi", "Island Radio"),
                          hijack("Vincent's Broadcast", "1985"),
                      });
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    EXPECT_EQ(first.game().engine.state().act_index, 1);
    EXPECT_EQ(first.game().engine.state().mask & 0x209, 0x209)
        << "act one over, lines open, anchored in 1985";
    play_route(first, {
                          call("Luigi (past)", "James Frost"),
                          call("Louise (past)", "Nothing"),
                      });
    ASSERT_FALSE(::testing::Test::HasFatalFailure());

    StoryPlayer second(SHIPPED);
    ZantoGame &game = second.game();
    continue_in(second, first);
    EXPECT_EQ(game.state(), ScreenState::aether);
    EXPECT_EQ(second.fixture.voice(), files_of(game, {"aethermode"}));
    play_route(second, {
                           call("James (past)", "Island Times"),
                           call("Jen (past)", "Open Mic"),
                           hijack("Island Radio"),
                       });
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    EXPECT_EQ(game.engine.state().act_index, 2);
    EXPECT_THAT(game.engine.state().notes, Contains("tower-falls"));
    EXPECT_EQ(game.engine.state().mask & 0x40000, 0x40000) << "the tower fell";

    play_route(second, {
                           call("Lars", "Pie in the Sky"),
                           call("Louise", "Radio Station"),
                           call("Vincent", "Invention"),
                       });
    expect_credits(second, 13);
}

// Anchored in 2015, Lars guides Percy home and the tower stands; the town trusts the operator
// enough to hand the device to the radio station. The program is started again between act
// one and Vincent's broadcast, which the save leaves waiting.
TEST(ShippedStory, OpenFrequencyContinuedFromASaveWhereAHijackWaits) {
    StoryPlayer first(SHIPPED);
    first.new_game();
    play_route(first, {
                          hijack("Radio Hijack"),
                          call("Max", "Open Mic"),
                          call("Amy", "Vincent"),
                          call("Layla", "Radio Tuner"),
                          call("Luigi", "Island Radio"),
                      });
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    ASSERT_EQ(first.game().current_signal->user_name, "Vincent's Broadcast")
        << "the third act-one call let the broadcast in after the save";

    StoryPlayer second(SHIPPED);
    ZantoGame &game = second.game();
    continue_in(second, first);
    EXPECT_EQ(game.state(), ScreenState::playback);
    EXPECT_EQ(game.playback_kind, PlaybackKind::hijack);
    EXPECT_EQ(second.effects(), files_of(game, {"bwee"}));

    second.fixture.mixer().clear_history();
    second.end_stream();
    second.fixture.finish_voice();
    EXPECT_EQ(second.fixture.voice(),
              files_of(game, {"switchboardmode", "possible connections", "y2015"}));
    ASSERT_NO_FATAL_FAILURE(second.connect("2015"));
    ASSERT_NO_FATAL_FAILURE(second.end_stream());
    expect_saved_after(second, 7);
    play_route(second, {
                           call("Louise (past)", "Tower"),
                           call("Pat", "Lars"),
                           call("James (past)", "Vincent"),
                           call("Percy (past)", "Lars"),
                           hijack("Island Radio"),
                       });
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    EXPECT_THAT(game.engine.state().notes, Contains("home-1955"));
    EXPECT_THAT(game.engine.state().notes, Contains("tower-stands"));

    play_route(second, {
                           call("Lars", "Tower"),
                           call("Percy", "Louise"),
                           call("Max", "Layla"),
                           call("Vincent", "Radio Station"),
                       });
    expect_credits(second, 14);
    for (int64_t achievement : {8, 9, 10})
        EXPECT_THAT(game.engine.state().achievements, Contains(achievement));
}

} // namespace
} // namespace zanto
