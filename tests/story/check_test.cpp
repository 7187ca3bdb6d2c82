// The story checker through the real zanto-story binary: the findings of small stories with
// planted faults, witnesses that `play` replays to the dead end they name, declared findings,
// the state limit, bad input, the map, and the states, findings and endings against a slow
// check that keeps every state whole.
#include "engine/content.h"
#include "engine/story_engine.h"
#include "slow_check.h"
#include "support/temp_dir.h"
#include "tool_run.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>

namespace zanto {
namespace {

using ::testing::HasSubstr;
using testing::TempDir;
using namespace story_tool;

// Fixture folders: two stories with planted faults, one with the awkward states the slow check
// compares, and the story tool's data.
const std::filesystem::path DEAD_ENDS = FIXTURES / "story_check" / "dead_ends";
const std::filesystem::path UNREACHABLE = FIXTURES / "story_check" / "unreachable";
const std::filesystem::path CROSSROADS = FIXTURES / "story_check" / "crossroads";
const std::filesystem::path HARBOUR = FIXTURES / "story_tool" / "data";

// Exit status of a check that has findings which are not declared; these tests also expect 0 when
// clean or everything is declared, 1 for bad files, 2 for bad usage and 4 for a stopped search.
constexpr int FINDINGS = 3;

// Expects nothing on stderr and exactly one JSON answer; the exit status is added under
// exit_status so a test can read both from one object, and an empty object stands in when no
// answer came.
Json check_json(const std::filesystem::path &story, const std::string &options = "") {
    const ToolRun run = run_tool("check --json " + options + " " + quoted(story));
    EXPECT_EQ(run.err, "");
    const std::vector<Json> answers = run.answers();
    EXPECT_EQ(answers.size(), 1u) << run.out;
    Json report = answers.empty() ? Json::object() : answers[0];
    report["exit_status"] = run.status;
    return report;
}

using Subjects = std::set<std::pair<std::string, Json>>;

// Reduces findings to (kind, subject) pairs; being a set, it ignores order and counts a repeated
// pair once.
Subjects subjects_of(const Json &report) {
    Subjects subjects;
    for (const Json &finding : report["findings"])
        subjects.emplace(finding["kind"], finding["subject"]);
    return subjects;
}

struct FixtureCase {
    std::filesystem::path story;
    Subjects findings;
};

TEST(Check, FindsEveryPlantedFault) {
    const std::vector<FixtureCase> cases = {
        {DEAD_ENDS,
         {{"blocked", 5},
          {"stuck", 1},
          {"stuck", 2},
          {"connection_never_offered", 51},
          {"connection_never_offered", 91},
          {"act_never_reached", 3},
          {"mask_bit_never_set", 4},
          {"mask_bit_never_set", 16},
          {"mask_bit_never_set", 64}}},
        {UNREACHABLE,
         {{"signal_never_active", 2},
          {"hijack_never_started", 3},
          {"connection_never_offered", 12},
          {"connection_never_offered", 21},
          {"note_never_collected", "lost"},
          {"achievement_never_collected", 1},
          {"mask_bit_never_set", 32},
          {"mask_bit_never_set", 64}}},
    };
    for (const FixtureCase &fixture : cases) {
        const Json report = check_json(fixture.story);
        // Both fixtures have undeclared findings, and complete says that the search ran to its
        // end.
        EXPECT_EQ(report["exit_status"], FINDINGS) << fixture.story;
        EXPECT_EQ(report["complete"], true);
        EXPECT_EQ(subjects_of(report), fixture.findings) << report.dump(2);
        for (const Json &finding : report["findings"]) {
            EXPECT_EQ(finding["declared"], false);
            // Only a dead end, blocked or stuck, carries a witness array of commands.
            const bool dead_end = finding["kind"] == "blocked" || finding["kind"] == "stuck";
            EXPECT_EQ(finding["witness"].is_array(), dead_end) << finding.dump();
        }
    }
}

TEST(Check, ReportsTheEndingsWithTheirShortestWitness) {
    const Json report = check_json(UNREACHABLE);
    // UNREACHABLE has one ending, given with the shortest commands that reach it and a states
    // count.
    EXPECT_EQ(report["endings"], Json::parse(R"([{"signal": 1, "about": "Mara \u2014 The only call",
        "connection": "Home", "states": 1, "witness": ["intercept 1", "connect 0"]}])"));
    EXPECT_EQ(check_json(DEAD_ENDS)["endings"], Json::array()) << "no way reaches the credits";
}

// Replays a witness through `play --json` and returns the answers.
std::vector<Json> replay(const std::filesystem::path &story, const Json &witness,
                         const std::string &extra = "") {
    // Each witness command becomes one line of the play script; extra lines follow it, so the
    // state the witness reaches can be probed further.
    std::string script;
    for (const Json &command : witness)
        script += command.get<std::string>() + "\n";
    const ToolRun run = run_tool("play --json " + quoted(story), script + extra);
    EXPECT_EQ(run.status, 0) << run.err;
    return run.answers();
}

TEST(Check, WitnessesReplayToTheDeadEndTheyName) {
    const Json report = check_json(DEAD_ENDS);
    // Keyed like Subjects, holding only the findings that carry a witness.
    std::map<std::pair<std::string, Json>, Json> witnesses;
    for (const Json &finding : report["findings"])
        if (finding["witness"].is_array())
            witnesses[{finding["kind"], finding["subject"]}] = finding["witness"];

    // The shortest ways: the harbour queues the hijack that cannot connect; the lighthouse
    // leaves only Old Tom, who offers nothing; going home passes the first act with nobody left.
    EXPECT_EQ(witnesses.at({"blocked", 5}),
              Json::parse(R"(["intercept 1", "connect 0", "hijack"])"));
    EXPECT_EQ(witnesses.at({"stuck", 1}), Json::parse(R"(["intercept 1", "connect 1"])"));
    EXPECT_EQ(witnesses.at({"stuck", 2}), Json::parse(R"(["intercept 1", "connect 2"])"));

    // Three commands give three answers, and the last must report the blocked outcome.
    const std::vector<Json> blocked = replay(DEAD_ENDS, witnesses.at({"blocked", 5}));
    ASSERT_EQ(blocked.size(), 3u);
    EXPECT_EQ(blocked.back()["outcome"], "blocked");
    EXPECT_EQ(blocked.back()["state"]["blocked"], true);

    for (const int64_t act : {1, 2}) {
        const Json witness = witnesses.at({"stuck", act});
        const Json state = replay(DEAD_ENDS, witness).back()["state"];
        // The stuck finding's subject counts acts from 1, the state's act_index from 0: subject 2
        // means act_index 1.
        EXPECT_EQ(state["act_index"], act - 1) << "the game shows act_index 0 as act 1";
        EXPECT_EQ(state["game_over"], false);
        EXPECT_EQ(state["queued_hijack"], nullptr);
        // Intercepts every signal active in the stuck state; each answer after the witness must
        // offer no connection and leave the state exactly as it was, so no move leads on.
        std::string intercept_all;
        for (const Json &path_id : state["active"])
            intercept_all += "intercept " + path_id.dump() + "\n";
        const std::vector<Json> answers = replay(DEAD_ENDS, witness, intercept_all);
        // Answers to the added lines start at index witness.size(), after one answer per witness
        // command.
        for (size_t i = witness.size(); i < answers.size(); ++i) {
            EXPECT_EQ(answers[i]["status"], "No valid connections are available yet.");
            EXPECT_EQ(answers[i]["state"], state) << "an interception that offers nothing";
        }
    }
}

struct DeclaredCase {
    const char *name;
    const char *overlay_member; // added to the declaration of note "lost"
    std::string options;
    int status;
};

TEST(Check, DeclaredFindingsAreListedWithTheirReasonAndDoNotFail) {
    // A declaration marked "overlay": false applies only to a --no-overlay check, so checked with
    // the overlay the finding about "lost" stays undeclared and the status is FINDINGS.
    const std::vector<DeclaredCase> cases = {
        {"declared for every check", "", "", 0},
        {"declared without the overlay, checked without it", R"(, "overlay": false)",
         "--no-overlay", 0},
        {"declared without the overlay, checked with it", R"(, "overlay": false)", "", FINDINGS},
        {"declared with the overlay, checked with it", R"(, "overlay": true)", "", 0},
    };
    for (const DeclaredCase &test : cases) {
        TempDir story;
        std::filesystem::copy(UNREACHABLE / "game_data.json", story.path() / "game_data.json");
        std::string declared;
        // Declares every finding that UNREACHABLE gives, each with reason "planted: KIND";
        // subject.dump() quotes a string subject and leaves a number bare, and the case's member
        // goes only on note "lost".
        for (const auto &[kind, subject] : subjects_of(check_json(UNREACHABLE))) {
            const bool lost = subject == "lost";
            declared += std::string(declared.empty() ? "" : ",") + R"({"kind": ")" + kind +
                        R"(", "subject": )" + subject.dump() + R"(, "reason": "planted: )" + kind +
                        "\"" + (lost ? test.overlay_member : "") + "}";
        }
        // Written beside the copied game_data.json, where the checker reads the declarations.
        story.write("story_check.json", R"({"declared": [)" + declared + "]}");

        const Json report = check_json(story.path(), test.options);
        EXPECT_EQ(report["exit_status"], test.status) << test.name;
        // Declaring changes only the flags: all eight findings are still listed.
        EXPECT_EQ(report["findings"].size(), 8u) << test.name;
        for (const Json &finding : report["findings"]) {
            // When the case exits with 0 every finding is declared; otherwise only the one about
            // "lost" is not.
            const bool applies = test.status == 0 || finding["subject"] != "lost";
            EXPECT_EQ(finding["declared"], applies) << test.name << finding.dump();
            if (applies) {
                EXPECT_EQ(finding["reason"], "planted: " + finding["kind"].get<std::string>());
            }
        }
    }
}

TEST(Check, AStoppedSearchIsNeverClean) {
    // Capped at 1000, the search stops at exactly 1000 states and reports itself incomplete with
    // status 4.
    const Json report = check_json(SHIPPED, "--max-states 1000");
    EXPECT_EQ(report["exit_status"], 4);
    EXPECT_EQ(report["complete"], false);
    EXPECT_EQ(report["states"], 1000);

    const ToolRun text = run_tool("check --max-states 1000 " + quoted(SHIPPED));
    EXPECT_EQ(text.status, 4);
    EXPECT_THAT(text.out, HasSubstr("INCOMPLETE"));
    // The text form must say INCOMPLETE and never Clean, even though nothing was found in the
    // states it saw.
    EXPECT_THAT(text.out, Not(HasSubstr("Clean")));
}

struct BadInputCase {
    std::string arguments;
    int status;
    std::string message;
};

TEST(Check, BadArgumentsAndFilesStopWithTheirStatus) {
    TempDir broken;
    // A signal with only a name, which load_game_data rejects; its ContentError message is what
    // the tool must print.
    const std::filesystem::path bad_story =
        broken.write("story/game_data.json", R"({"signals": [{"name": "no path"}]})");
    std::string loader_message;
    try {
        load_game_data(bad_story);
    } catch (const ContentError &error) {
        loader_message = error.what();
    }
    // An empty message would match any stderr, so the loader is required to have thrown.
    ASSERT_FALSE(loader_message.empty());
    TempDir declared;
    std::filesystem::copy(UNREACHABLE / "game_data.json", declared.path() / "game_data.json");
    // "lost" names no finding kind, so the tool stops with status 1 and names story_check.json.
    declared.write("story_check.json", R"({"declared": [{"kind": "lost", "subject": 1,
        "reason": "no such kind"}]})");

    // Status 2 with usage for a missing story, a negative, fractional or missing number, and
    // --json on graph; status 1 with the loader's message for a bad story; stdout stays empty in
    // every case.
    const std::vector<BadInputCase> cases = {
        {"check", 2, "usage: zanto-story"},
        {"check --max-states -1 " + quoted(DEAD_ENDS), 2, "usage: zanto-story"},
        {"check --max-seconds 1.5 " + quoted(DEAD_ENDS), 2, "usage: zanto-story"},
        {"check --max-states " + quoted(DEAD_ENDS), 2, "usage: zanto-story"},
        {"graph --json " + quoted(DEAD_ENDS), 2, "usage: zanto-story"},
        {"check " + quoted(bad_story.parent_path()), 1, loader_message},
        {"graph " + quoted(bad_story.parent_path()), 1, loader_message},
        {"check " + quoted(declared.path()), 1, "story_check.json"},
    };
    for (const BadInputCase &test : cases) {
        const ToolRun run = run_tool(test.arguments);
        EXPECT_EQ(run.status, test.status) << test.arguments;
        EXPECT_THAT(run.err, HasSubstr(test.message)) << test.arguments;
        EXPECT_EQ(run.out, "") << test.arguments;
    }
}

TEST(Graph, DrawsEachConnectionToWhatItMakesActive) {
    const ToolRun dead_ends = run_tool("graph " + quoted(DEAD_ENDS));
    ASSERT_EQ(dead_ends.status, 0) << dead_ends.err;
    EXPECT_THAT(dead_ends.out, HasSubstr("digraph story {"));
    // Each edge goes from the signal node to the node its connection makes active, labelled with
    // the connection's name.
    EXPECT_THAT(dead_ends.out, HasSubstr("s0 -> s1 [label=\"Harbour\"]")) << "queues the hijack";
    EXPECT_THAT(dead_ends.out, HasSubstr("s0 -> s2 [label=\"Lighthouse\"]")) << "Old Tom";
    // In DEAD_ENDS, Home neither activates a signal nor ends the story, so it has no edge at all;
    // in UNREACHABLE it ends the story and leads to the_end.
    EXPECT_THAT(dead_ends.out, Not(HasSubstr("label=\"Home\"")))
        << "going home activates nothing and does not end the story";
    // The node of the hijack the check calls blocked is drawn as an octagon with the reason
    // written in its label.
    EXPECT_THAT(dead_ends.out,
                HasSubstr("s1 [label=\"Coast Guard (5)\\nneeds mask bit 0\\nBLOCKED: "
                          "lists connections but none is eligible\", shape=octagon"))
        << "the check's blocked hijack is marked";

    const ToolRun unreachable = run_tool("graph " + quoted(UNREACHABLE));
    EXPECT_THAT(unreachable.out, HasSubstr("s0 -> the_end [label=\"Home\"]"));
    EXPECT_THAT(unreachable.out, HasSubstr("label=\"Never on the field\""));
}

// The slow check's verdict against the checker's report on the same story.
void expect_same_verdict(const std::filesystem::path &story, bool overlay,
                         const std::string &options = "") {
    // Loads with or without the overlay, as the tool does with or without --no-overlay.
    const GameData data = load_game_data(story / "game_data.json", overlay);
    const slow_check::Verdict slow = slow_check::SlowCheck(data).run();
    const Json report = check_json(story, options + (overlay ? "" : " --no-overlay"));
    // The states count must match exactly, not just approximately.
    EXPECT_EQ(report["states"], slow.states);
    // The slow check plays; it does not read the files for the static findings.
    const std::set<std::string> static_kinds = {
        "unknown_member",     "tag_never_written",           "tag_never_read",
        "mask_bit_never_set", "sound_without_entry",         "note_without_text",
        "name_without_clip",  "unknown_preferred_connection"};
    Subjects played;
    for (const auto &[kind, subject] : subjects_of(report))
        if (static_kinds.count(kind) == 0)
            played.emplace(kind, subject);
    EXPECT_EQ(played, slow.findings) << report.dump(2);
    std::vector<slow_check::Ending> endings;
    // Endings are compared by signal, connection and states; the witness and the about text are
    // left out.
    for (const Json &ending : report["endings"])
        endings.push_back({ending["signal"], ending["connection"], ending["states"]});
    EXPECT_EQ(endings, slow.endings) << report["endings"].dump(2);
}

// Anna and Bo can be connected in either order, which ends in the same tags and mask; the
// static that follows repeats the changes of whoever was connected last, and only a story that
// leans to Anna reaches the credits.
const char *const ECHO = R"({"signals": [
    {"path_id": 1, "user_name": "Anna",
     "connections": [{"name": "Mill", "tag_changes": {"anna": 1}, "mask": 1}]},
    {"path_id": 2, "user_name": "Bo",
     "connections": [{"name": "Quay", "tag_changes": {"bo": 1}, "mask": 2}]},
    {"path_id": 3, "hijack": true, "asa_mask": 3, "generated_mask": 4},
    {"path_id": 4, "user_name": "Keeper", "asa_mask": 4,
     "connections": [{"name": "Home", "mask": 8,
       "comparisons": [{"origin": "anna", "operation": 2, "target_tag": "bo"}]}]}],
  "initial_tags": {}, "act_tags": [8]})";

TEST(Check, AgreesWithASlowCheckThatKeepsWholeStates) {
    // Crossroads has an act change that keeps a signal with id 64, a hijack without connections
    // that applies the last connection's tag changes again, tags that an interception creates,
    // two variants of one path, more signals available than the field holds, and states that
    // differ only in the order in which their signals came on the field.
    const TempDir echo;
    echo.write("game_data.json", ECHO);
    // HARBOUR is checked both with and without its overlay; every other story only with it.
    for (const auto &[story, overlay] :
         {std::pair{HARBOUR, true}, std::pair{HARBOUR, false}, std::pair{DEAD_ENDS, true},
          std::pair{UNREACHABLE, true}, std::pair{CROSSROADS, true},
          std::pair{echo.path(), true}}) {
        // Names the story and overlay in any failure inside expect_same_verdict.
        SCOPED_TRACE(story.string() + (overlay ? " with the overlay" : " without it"));
        expect_same_verdict(story, overlay);
    }
}

TEST(Check, CountsTheSameStatesWhateverNumbersThePathsCarry) {
    // Path ids from 0 to 4095 are read a word of 64 ids at a time, words without a path
    // skipped; a story with any other id is read one id at a time.
    const struct {
        const char *ids;
        // Each path id becomes id * scale + offset.
        int64_t scale, offset;
    } cases[] = {{"several words, some without a path", 70, 5},
                 {"negative and large", 1000, -4500}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ids);
        Json story = Json::parse(std::ifstream(CROSSROADS / "game_data.json"));
        for (Json &signal : story["signals"])
            signal["path_id"] = signal["path_id"].get<int64_t>() * c.scale + c.offset;
        const TempDir dir;
        dir.write("game_data.json", story.dump());
        expect_same_verdict(dir.path(), true);
    }
}

// Callers with one connection for each value of their own tag (as many as connections gives
// for each caller; by default more callers than the field holds), and a hijack that sends
// everybody home once every caller is through.
Json many_callers_story(const std::vector<int> &connections = {3, 3, 3, 3, 3, 3, 2, 1}) {
    // Starts with no signals and no initial tags; the callers and the hijack are appended below.
    Json story = {{"signals", Json::array()}, {"initial_tags", Json::object()}, {"act_tags", {2}}};
    Json everybody_through = Json::array();
    for (size_t caller = 0; caller < connections.size(); ++caller) {
        const std::string tag = "caller" + std::to_string(caller);
        // Callers take path ids 1 upward; the hijack takes 50, and the latecomer later added takes
        // 99.
        Json signal = {{"path_id", caller + 1}, {"connections", Json::array()}};
        for (int value = 1; value <= connections[caller]; ++value)
            signal["connections"].push_back(
                {{"name", "Line " + std::to_string(value)}, {"tag_changes", {{tag, value}}}});
        story["signals"].push_back(signal);
        // One comparison per caller's tag; the hijack holds all of them.
        everybody_through.push_back({{"origin", tag}, {"operation", 2}, {"target_value", 0}});
    }
    story["signals"].push_back({{"path_id", 50},
                                {"hijack", true},
                                {"comparisons", everybody_through},
                                {"generated_mask", 1},
                                {"connections", {{{"name", "Home"}, {"mask", 2}}}}});
    return story;
}

std::string without_seconds(const std::string &report) {
    // Matches the compact form "seconds":1.25 that dump writes, without a space, and removes it so
    // that timings cannot differ.
    return std::regex_replace(report, std::regex(R"("seconds":[-+.eE0-9]+)"), "");
}

TEST(Check, ReportsTheSameOnOneThreadAsOnTwo) {
    // A latecomer asks more of the first caller's tag than any line gives: what held him is
    // gathered over the states that every thread saw.
    Json story = many_callers_story();
    // The latecomer compares caller0 with 4, but no line sets caller0 above 3.
    story["signals"].push_back(
        {{"path_id", 99},
         {"comparisons", {{{"origin", "caller0"}, {"operation", 1}, {"target_value", 4}}}},
         {"connections", {{{"name", "Home"}}}}});
    const TempDir dir;
    dir.write("game_data.json", story.dump());
    // Declaring both findings of signal 99 lets both runs exit with 0 and leaves the rest of the
    // report to compare.
    dir.write("story_check.json", R"({"declared": [
        {"kind": "signal_never_active", "subject": 99, "reason": "late"},
        {"kind": "connection_never_offered", "subject": "99:0", "reason": "late"}]})");
    const ToolRun one = run_tool("check --json --threads 1 " + quoted(dir.path()));
    const ToolRun two = run_tool("check --json --threads 2 " + quoted(dir.path()));
    ASSERT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(two.status, 0) << two.err;
    // More than 3 × 32768 = 98304 states, which is several of the checker's batches.
    EXPECT_GT(one.answers().at(0)["states"], 3 * 32768) << "several of the checker's batches";
    // held_by gathers the values caller0 took over every state, 0 to 3, and what signal 99 needs.
    EXPECT_EQ(one.answers().at(0)["findings"].at(0)["held_by"],
              Json::parse(R"([{"kind": "tag", "name": "caller0", "value": [0, 3],
                               "needs": ">= 4", "for": "signal 99"}])"));
    // Makes sure the pattern still matches the output, so the comparison below ignores only the
    // timing.
    EXPECT_NE(without_seconds(one.out), one.out);
    EXPECT_EQ(without_seconds(two.out), without_seconds(one.out));
}

struct NamesCase {
    const char *name;
    std::vector<std::string> recorded; // the name clips in the manifest
    bool with_manifest;
    bool declared;
    std::set<Json> unspoken;
    int status;
};

TEST(Check, NamesThatNoRecordingSpeaksAreFindingsOfTheirOwn) {
    // The callers' destinations are "Line 1" to "Line 3" on several switchboards, and "Home";
    // the hijack's caller is "  LAYLA ", whose clip is the built-in table's.
    Json story = many_callers_story({3, 2, 2, 1});
    story["signals"].back()["user_name"] = "  LAYLA ";
    const std::vector<std::string> every_clip = {"name-line-1", "name-line-2", "name-line-3",
                                                 "name-home", "layla"};
    const std::vector<NamesCase> cases = {
        {"every name recorded", every_clip, true, false, {}, 0},
        {"two unrecorded, one of them on three switchboards",
         {"name-line-1", "name-line-3", "layla"},
         true,
         false,
         {"Line 2", "Home"},
         FINDINGS},
        {"a built-in name unrecorded",
         {"name-line-1", "name-line-2", "name-line-3", "name-home"},
         true,
         false,
         {"  LAYLA "},
         FINDINGS},
        {"unrecorded names declared",
         {"layla"},
         true,
         true,
         {"Line 1", "Line 2", "Line 3", "Home"},
         0},
        {"no manifest beside the story", {}, false, false, {}, 0},
    };
    for (const NamesCase &test : cases) {
        SCOPED_TRACE(test.name);
        const TempDir dir;
        dir.write("game_data.json", story.dump());
        Json audio = Json::object();
        for (const std::string &clip : test.recorded)
            audio[clip] = "assets/audio/" + clip + ".wav";
        if (test.with_manifest)
            dir.write("media_manifest.json", Json{{"audio", audio}}.dump());
        Json declared = Json::array();
        // Declares the expected unrecorded names with kind name_without_clip, which the case
        // writes only when it sets declared.
        for (const Json &name : test.unspoken)
            declared.push_back(
                {{"kind", "name_without_clip"}, {"subject", name}, {"reason", "mimed"}});
        if (test.declared)
            dir.write("story_check.json", Json{{"declared", declared}}.dump());

        const Json report = check_json(dir.path());
        EXPECT_EQ(report["exit_status"], test.status);
        // A multiset, so a name reported once per switchboard would not match the single entry
        // expected.
        std::multiset<Json> unspoken;
        for (const Json &finding : report["findings"])
            if (finding["kind"] == "name_without_clip") {
                unspoken.insert(finding["subject"]);
                EXPECT_EQ(finding["declared"], test.declared);
            }
        EXPECT_EQ(unspoken, std::multiset<Json>(test.unspoken.begin(), test.unspoken.end()));
        const ToolRun text = run_tool("check " + quoted(dir.path()));
        // Without a manifest the text form says that spoken names were not checked, and no name
        // findings appear.
        EXPECT_EQ(text.out.find("spoken names not checked") != std::string::npos,
                  !test.with_manifest)
            << text.out;
    }
}

} // namespace
} // namespace zanto

namespace zanto {
namespace {

// One small story with one mistake: the finding it must give, and where.
struct LintCase {
    const char *name;
    std::string story;   // game_data.json
    std::string overlay; // restored_content.json; empty for none
    std::string kind;
    Json subject;
    std::string reason; // a part of the reason
    // Columns count from 1 and point at the opening quote of the member's name.
    std::string place;  // FILE:LINE:COLUMN: PATH, the file named without its folder
};

// Mara calls the Harbour; what every case below breaks in its own way.
std::string story_with(const std::string &signal, const std::string &connection,
                       const std::string &top = "", const std::string &caller = "Mara") {
    return "{\"signals\": [\n"
           "  {\"path_id\": 1, \"user_name\": \"" +
           caller + "\"" + signal +
           ",\n"
           "   \"connections\": [{\"id\": 11, \"name\": \"Harbour\", \"mask\": 1" +
           connection +
           "}]}],\n"
           " \"initial_tags\": {\"act1\": 0}, \"act_tags\": [1]" +
           top + "}";
}

TEST(Check, TellsEachMistakeInTheFilesAtItsPlace) {
    const std::vector<LintCase> cases = {
        {"a misspelled member", story_with("", ", \"comparsions\": []"), "", "unknown_member",
         "comparsions", "did you mean \"comparisons\"?",
         "game_data.json:3:61: signals[0].connections[0].comparsions"},
        {"a misspelled member of the overlay", story_with("", ""),
         R"({"connection_overrides": {"11": {"reasn": "why"}}})", "unknown_member", "reasn",
         "did you mean \"reason\"?", "restored_content.json:1:34: connection_overrides.11.reasn"},
        {"a tag typo",
         story_with(", \"comparisons\": [{\"origin\": \"akt1\"}]",
                    ", \"tag_changes\": {\"act1\": 1}"),
         "", "tag_never_written", "akt1", "did you mean \"act1\"?",
         "game_data.json:2:56: signals[0].comparisons[0].origin"},
        {"a tag nobody reads", story_with("", ""), "", "tag_never_read", "act1", "no rule reads it",
         "game_data.json:4:19: initial_tags.act1"},
        {"a mask bit that nothing sets", story_with("", ", \"required_mask\": 6"), "",
         "mask_bit_never_set", 4, "neither the initial mask",
         "game_data.json:3:61: signals[0].connections[0].required_mask"},
        {"a sound without a manifest entry",
         story_with("", ", \"sound\": \"calls\\\\Harbour.mp3\""), "", "sound_without_entry",
         "calls\\Harbour.mp3", "audio key \"harbour.mp3\"",
         "game_data.json:3:61: signals[0].connections[0].sound"},
        {"a note without a text",
         story_with("", ", \"note\": \"harbor\"", ", \"notes\": {\"harbour\": \"Home.\"}"), "",
         "note_without_text", "harbor", "did you mean \"harbour\"?",
         "game_data.json:3:61: signals[0].connections[0].note"},
        {"a name without a clip", story_with("", "", "", "Mira"), "", "name_without_clip", "Mira",
         "\"name-mira\" entry", "game_data.json:2:18: signals[0].user_name"},
        {"a preferred connection that names none",
         story_with(", \"preferred_connection\": \"Harbor\"", ""), "",
         "unknown_preferred_connection", 1, "did you mean \"Harbour\"?",
         "game_data.json:2:39: signals[0].preferred_connection"},
    };
    for (const LintCase &test : cases) {
        SCOPED_TRACE(test.name);
        const TempDir dir;
        dir.write("game_data.json", test.story);
        if (!test.overlay.empty())
            dir.write("restored_content.json", test.overlay);
        // Clips for Mara and the Harbour, so the story's own names give no name finding except
        // where a case changes them.
        dir.write("media_manifest.json",
                  R"({"audio": {"name-mara": "a.wav", "name-harbour": "b.wav"}})");
        const Json report = check_json(dir.path());
        // Every case has its one undeclared mistake, so every check exits with FINDINGS.
        EXPECT_EQ(report["exit_status"], FINDINGS);
        const Json *found = nullptr;
        for (const Json &finding : report["findings"])
            if (finding["kind"] == test.kind && finding["subject"] == test.subject)
                found = &finding;
        ASSERT_NE(found, nullptr) << report.dump(2);
        EXPECT_THAT((*found)["reason"].get<std::string>(), HasSubstr(test.reason));
        const Json &place = (*found)["place"];
        ASSERT_TRUE(place.is_object()) << found->dump();
        // Only the file name is compared, because the reported file lies in a temporary folder.
        EXPECT_EQ(std::filesystem::path(place["file"].get<std::string>()).filename().string() +
                      ":" + place["line"].dump() + ":" + place["column"].dump() + ": " +
                      place["path"].get<std::string>(),
                  test.place);
        const ToolRun text = run_tool("check " + quoted(dir.path()));
        EXPECT_THAT(text.out, HasSubstr("FINDING " + test.kind));
        // The text form prints the same line, column and member path as the JSON place.
        EXPECT_THAT(text.out, HasSubstr(":" + place["line"].dump() + ":" + place["column"].dump() +
                                        ": " + place["path"].get<std::string>()));
    }
}

} // namespace
} // namespace zanto
