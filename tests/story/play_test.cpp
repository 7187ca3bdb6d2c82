// Plays scripts through the real zanto-story binary over a small harbour story: Mara's call,
// Old Tom's line (open only with the restoration overlay), a pirate hijack without connections
// and a coast guard hijack whose switchboard passes the first act.
#include "engine/content.h"
#include "support/temp_dir.h"
#include "tool_run.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zanto {
namespace {

using ::testing::HasSubstr;
using testing::TempDir;
using namespace story_tool;

// The harbour story's folder under the fixtures root that ZANTO_TEST_FIXTURES names; every
// PlayJson test plays it unless a test writes its own story.
const std::filesystem::path STORY_DATA =
    std::filesystem::path(ZANTO_TEST_FIXTURES) / "story_tool" / "data";

// Options go between --json and the quoted folder, so a flag such as --no-overlay reaches play
// before the story path; the script goes to run_tool as the tool's input, one command per line.
ToolRun play_json(const std::string &script, const std::string &options = "") {
    return run_tool("play --json " + options + " " + quoted(STORY_DATA), script);
}

// Each test gets its own TempDir, so saves from one test never reach another.
class PlayJson : public ::testing::Test {
protected:
    TempDir dir;
    // Built from dir, so dir must stay declared above it: members initialise in declaration order.
    const std::string save_file = (dir.path() / "saves" / "harbour.json").string();
};

TEST_F(PlayJson, PlaysTheWholeHarbourStoryCommandByCommand) {
    // Answers by index: 0 state, 1 and 3 intercept Mara, 2 and 8 cancel, 4 and 9 connect, 5 and 7
    // hijack, 6 save, 10 load, 11 quit; the state after quit must get no answer.
    const ToolRun run = play_json("state\n"
                                  "intercept 1\n"
                                  "cancel\n"
                                  "intercept 1\n"
                                  "connect 0\n"
                                  "hijack\n"
                                  "save " +
                                  save_file +
                                  "\n"
                                  "hijack\n"
                                  "cancel\n"
                                  "connect 0\n"
                                  "load " +
                                  save_file +
                                  "\n"
                                  "quit\n"
                                  "state\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<Json> answers = run.answers();
    // Eleven commands before quit plus quit's own answer make twelve.
    ASSERT_EQ(answers.size(), 12u) << "one line per command, nothing after quit";
    for (const Json &answer : answers)
        EXPECT_EQ(answer["ok"], true) << answer.dump();

    // The fresh game has paths 1 and 2 on the field, nothing queued, both tags at 0 and the first
    // act.
    EXPECT_EQ(answers[0]["state"], Json::parse(R"({"active": [1, 2], "queued_hijack": null,
        "switchboard": null, "blocked": false, "mask": 0, "tags": {"trust": 0, "fear": 0},
        "consumed": [], "notes": [], "achievements": [], "act_index": 0, "game_over": false})"));

    // Intercepting already applies Mara's own tag changes, which decides which connections the
    // switchboard offers.
    const Json &intercepted = answers[1];
    EXPECT_EQ(intercepted["preferred"], 1);
    EXPECT_EQ(intercepted["state"]["switchboard"], Json::parse(R"([
        {"index": 0, "name": "Harbour Master", "mask": 1},
        {"index": 1, "name": "Lighthouse", "mask": 2}])"))
        << "the Lighthouse sees trust 1 from Mara's own tag changes";
    EXPECT_EQ(answers[2]["state"]["tags"]["trust"], 0) << "cancel takes the change back";

    // Connecting at answer 4 takes Mara off the field, queues hijack 7 and leaves trust at 3.
    const Json &connected = answers[4]["state"];
    EXPECT_EQ(connected["active"], Json::parse("[2]"));
    EXPECT_EQ(connected["queued_hijack"], 7);
    EXPECT_EQ(connected["tags"], Json::parse(R"({"trust": 3, "fear": 0})"));
    EXPECT_EQ(connected["notes"], Json::parse(R"(["harbour"])"));

    // Hijack 7 has no connections, so it finishes at once and queues hijack 8; trust goes from 3
    // to 5.
    const Json &pirates = answers[5];
    EXPECT_EQ(pirates["outcome"], "finished");
    EXPECT_EQ(pirates["state"]["tags"], Json::parse(R"({"trust": 5, "fear": 1})"))
        << "the last connection's changes come again";
    EXPECT_EQ(pirates["state"]["achievements"], Json::parse("[0, 1]")) << "1 and 1.0 are one";
    EXPECT_EQ(pirates["state"]["queued_hijack"], 8);

    // Answer 6 is the save, so this is the second hijack, path 8, which offers only the Captain.
    EXPECT_EQ(answers[7]["outcome"], "switchboard");
    EXPECT_EQ(answers[7]["state"]["switchboard"],
              Json::parse(R"([{"index": 0, "name": "Captain", "mask": 8}])"));
    EXPECT_EQ(answers[8]["restarted"], true) << "leaving a hijack's switchboard replays it";
    EXPECT_EQ(answers[8]["state"]["switchboard"], answers[7]["state"]["switchboard"]);

    // The Captain's connection ends the first act.
    const Json &captain = answers[9]["state"];
    EXPECT_EQ(captain["act_index"], 1);
    EXPECT_EQ(captain["active"], Json::parse("[3]")) << "Old Tom is discarded at the act change";
    EXPECT_EQ(captain["consumed"], Json::parse("[1, 2, 7, 8]"));

    // The save at answer 6 came right after the pirate hijack and changed nothing, so loading it
    // brings back answer 5's state.
    EXPECT_EQ(answers[10]["state"], pirates["state"]) << "load continues the saved story";
}

TEST_F(PlayJson, RefusesCommandsThatDoNotFitAndChangesNothing) {
    // Answers: 0 connect with nothing open, 1 an inactive path, 2 a name instead of a number, 3
    // hijack with none queued, 4 cancel with nothing open, 5 a valid intercept, 6 a connection
    // past the two offered, 7 a second intercept, 8 save, 9 an unknown command, 10 state with an
    // extra word.
    const ToolRun run = play_json("connect 0\n"
                                  "intercept 5\n"
                                  "intercept Mara\n"
                                  "hijack\n"
                                  "cancel\n"
                                  "intercept 1\n"
                                  "connect 2\n"
                                  "intercept 2\n"
                                  "save " +
                                  save_file +
                                  "\n"
                                  "dance\n"
                                  "state now\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<Json> answers = run.answers();
    ASSERT_EQ(answers.size(), 11u);
    // Refusals before answer 5 must match the fresh state and those after it the open switchboard,
    // so no refusal leaves a partial change.
    const Json fresh = answers[0]["state"];
    const Json switchboard_open = answers[5]["state"];
    for (size_t i : {0, 1, 2, 3, 4})
        EXPECT_EQ(answers[i]["state"], fresh) << answers[i].dump();
    for (size_t i : {6, 7, 8, 9, 10})
        EXPECT_EQ(answers[i]["state"], switchboard_open) << answers[i].dump();
    // Answer 5 is the only accepted command.
    for (size_t i : {0, 1, 2, 3, 4, 6, 7, 8, 9, 10}) {
        EXPECT_EQ(answers[i]["ok"], false) << answers[i].dump();
        EXPECT_TRUE(answers[i]["error"].is_string());
    }
    EXPECT_EQ(answers[1]["error"], "no active signal has path id 5");
    EXPECT_EQ(answers[3]["error"], "no radio hijack is queued");
    EXPECT_FALSE(std::filesystem::exists(save_file)) << "no save with a switchboard open";
}

TEST_F(PlayJson, InterceptionWithoutConnectionsIsCancelledAtOnce) {
    // Without the overlay Old Tom's path 2 offers no connection, so the tool answers ok with a
    // status and opens no switchboard.
    const ToolRun without = play_json("intercept 2\n", "--no-overlay");
    const Json answer = without.answers().at(0);
    EXPECT_EQ(answer["ok"], true);
    EXPECT_EQ(answer["status"], "No valid connections are available yet.");
    EXPECT_EQ(answer["state"]["switchboard"], nullptr);

    const Json restored = play_json("intercept 2\n").answers().at(0);
    EXPECT_EQ(restored["state"]["switchboard"][0]["name"], "Nobody")
        << "the overlay opens Old Tom's line";
}

TEST_F(PlayJson, HijackWithoutEligibleConnectionBlocksTheStory) {
    TempDir saves;
    // A save holding only a mask and the consumed paths 1 and 7; the test expects hijack 8 queued
    // after loading, and no connection of it can be chosen.
    const std::string stuck = saves.write("stuck.json", R"({"mask": 5, "consumed": [1, 7]})");
    // Answers: 0 load, 1 the blocked hijack, 2 and 3 refused while blocked, 4 reset clears the
    // block.
    const ToolRun run = play_json("load " + stuck + "\nhijack\nintercept 2\nhijack\nreset\n");
    const std::vector<Json> answers = run.answers();
    ASSERT_EQ(answers.size(), 5u);
    EXPECT_EQ(answers[1]["outcome"], "blocked");
    EXPECT_EQ(answers[1]["state"]["blocked"], true);
    EXPECT_EQ(answers[1]["state"]["queued_hijack"], 8) << "the hijack stays queued";
    EXPECT_EQ(answers[2]["ok"], false);
    EXPECT_EQ(answers[3]["ok"], false);
    EXPECT_EQ(answers[4]["state"]["blocked"], false);
}

TEST_F(PlayJson, LoadFailuresUseTheGamesMessages) {
    TempDir saves;
    // Valid JSON, but an array rather than the object a save holds.
    const std::string broken = saves.write("broken.json", "[]");
    const std::vector<Json> answers =
        play_json("load " + (saves.path() / "none.json").string() + "\nload " + broken + "\n")
            .answers();
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0]["error"], "No saved game found.");
    EXPECT_THAT(answers[1]["error"].get<std::string>(),
                ::testing::StartsWith("Could not load save: "));
}

TEST(PlayText, NamesCallersConnectionsNotesAndAchievements) {
    // Without --json the tool prints names, note text and achievement names, not the numbers the
    // JSON mode shows.
    const ToolRun run =
        run_tool("play " + quoted(STORY_DATA), "intercept 1\nconnect 0\nhijack\nstate\n");
    ASSERT_EQ(run.status, 0) << run.err;
    for (const char *expected :
         {"Mara Quill", "Harbour Master", "The harbour master owes Mara a favour.", "First Contact",
          "Pirate Radio", "Pirates jam the coast.", "Jammed"})
        EXPECT_THAT(run.out, HasSubstr(expected));
}

TEST(PlayContent, BadContentStopsWithTheLoadersMessage) {
    TempDir data;
    // A signal without a path_id.
    const std::filesystem::path broken =
        data.write("game_data.json", R"({"signals": [{"name": "no path"}], "initial_tags": {}})");
    std::string message;
    // The loader is run in-process first, so the tool's stderr can be held to exactly its message.
    try {
        load_game_data(broken);
    } catch (const ContentError &error) {
        message = error.what();
    }
    ASSERT_FALSE(message.empty());
    const ToolRun run = run_tool("play --json " + quoted(data.path()), "state\n");
    EXPECT_NE(run.status, 0);
    EXPECT_THAT(run.err, HasSubstr(message));
    // The tool stops before reading the script, so state gets no answer.
    EXPECT_EQ(run.out, "");
}

TEST(PlayUsage, WrongArgumentsShowTheUsage) {
    // An unknown option and no story folder.
    const ToolRun run = run_tool("play --fast", "");
    EXPECT_NE(run.status, 0);
    EXPECT_THAT(run.err, HasSubstr("usage: zanto-story play"));
}

} // namespace
} // namespace zanto
