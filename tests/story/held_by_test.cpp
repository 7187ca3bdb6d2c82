// What held a dead end, as the checker names it: the tag rule or mask bit that kept each way on
// shut, judged on the story at the dead end, or over every play-through for a signal or act
// that none reaches; in the finding's reason and as its held_by list.
#include "support/temp_dir.h"
#include "tool_run.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zanto {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testing::TempDir;
using namespace story_tool;

struct HeldCase {
    const char *name;
    const char *story; // game_data.json
    std::string kind;
    Json subject;
    std::string reason;  // the end of the finding's reason
    const char *held_by; // the finding's held_by, as JSON
};

// Mara's harbour call raises trust to 2 and queues the coast guard, whose every line asks for
// more trust; "Stay" passes its first rule, on the fog, and fails its second.
const char *const TRUST_BLOCKS = R"({"signals": [
    {"path_id": 1, "user_name": "Mara",
     "connections": [{"name": "Harbour", "tag_changes": {"trust": 2}, "mask": 1}]},
    {"path_id": 5, "hijack": true, "asa_mask": 1, "user_name": "Coast Guard",
     "connections": [
       {"name": "Sail", "comparisons": [{"origin": "trust", "operation": 2, "target_value": 3}]},
       {"name": "Stay", "comparisons": [{"origin": "fog", "operation": 0, "target_value": 0},
                                        {"origin": "trust", "operation": 1, "target_value": 5}]}]}],
  "initial_tags": {"trust": 0, "fog": 0}})";

// Tom is on the field from the start; both his lines want bit 4, which nothing sets. "Mill"
// also wants bit 2, which the story starts with, and fails a rule, which is read after the mask.
const char *const BIT_HOLDS = R"({"signals": [
    {"path_id": 1, "user_name": "Tom",
     "connections": [
       {"name": "Quay", "required_mask": 4},
       {"name": "Mill", "required_mask": 6,
        "comparisons": [{"origin": "tide", "operation": 0, "target_value": 9}]}]}],
  "manager": {"initial_mask": 2}, "initial_tags": {"tide": 0}})";

// Ann's interception adds 1 to the fog, which her pier then finds at 2; Bo's two lines both want
// bit 8. The bit holds more ways and is named first.
const char *const SEVERAL_HOLD = R"({"signals": [
    {"path_id": 1, "user_name": "Ann", "tag_changes": {"fog": 1},
     "connections": [
       {"name": "Pier", "comparisons": [{"origin": "fog", "operation": 1, "target_value": 3}]}]},
    {"path_id": 2, "user_name": "Bo",
     "connections": [{"name": "North", "required_mask": 8}, {"name": "South", "required_mask": 8}]}],
  "initial_tags": {"fog": 1}})";

// Ed leaves the field empty; five callers then wait for five bits that nothing sets.
const char *const MANY_WAIT = R"({"signals": [
    {"path_id": 6, "user_name": "Ed", "connections": [{"name": "Bye"}]},
    {"path_id": 1, "asa_mask": 1, "connections": [{"name": "A"}]},
    {"path_id": 2, "asa_mask": 2, "connections": [{"name": "B"}]},
    {"path_id": 3, "asa_mask": 4, "connections": [{"name": "C"}]},
    {"path_id": 4, "asa_mask": 8, "connections": [{"name": "D"}]},
    {"path_id": 5, "asa_mask": 16, "connections": [{"name": "E"}]}],
  "initial_tags": {}})";

// Two callers count three calls at most, and Ann goes left or right, never both; the act needs a
// bit that nothing sets.
const char *const NEVER_REACHED = R"({"signals": [
    {"path_id": 1, "user_name": "Ann",
     "connections": [{"name": "Left", "tag_changes": {"calls": 1, "left": 1}},
                     {"name": "Right", "tag_changes": {"calls": 1, "right": 1}}]},
    {"path_id": 2, "user_name": "Bo", "tag_changes": {"calls": 1}, "connections": [{"name": "Home"}]},
    {"path_id": 8, "user_name": "Late",
     "comparisons": [{"origin": "calls", "operation": 1, "target_value": 3}],
     "connections": [{"name": "Bye"}]},
    {"path_id": 9, "user_name": "Both",
     "comparisons": [{"origin": "left", "operation": 1, "target_value": 1},
                     {"origin": "right", "operation": 1, "target_value": 1}],
     "connections": [{"name": "Bye"}]}],
  "initial_tags": {"calls": 0, "left": 0, "right": 0}, "act_tags": [64, 128]})";

const Json *finding_of(const Json &report, const std::string &kind, const Json &subject) {
    for (const Json &finding : report["findings"])
        if (finding["kind"] == kind && finding["subject"] == subject)
            return &finding;
    return nullptr;
}

TEST(HeldBy, NamesTheConditionsThatKeptEveryWayOnShut) {
    const std::vector<HeldCase> cases = {
        {"one tag holds a blocked hijack at its value there", TRUST_BLOCKS, "blocked", 5,
         "; every way on is held by tag \"trust\" = 2 (needs > 3 for connection \"Sail\" of "
         "hijack 5, needs >= 5 for connection \"Stay\" of hijack 5)",
         R"([{"kind": "tag", "name": "trust", "value": 2, "needs": "> 3",
              "for": "connection \"Sail\" of hijack 5"},
             {"kind": "tag", "name": "trust", "value": 2, "needs": ">= 5",
              "for": "connection \"Stay\" of hijack 5"}])"},
        {"one mask bit holds a stuck caller", BIT_HOLDS, "stuck", 1,
         "; every way on is held by mask bit 4 not set (needed by connection \"Quay\" of signal "
         "1, connection \"Mill\" of signal 1)",
         R"([{"kind": "mask_bit", "bit": 4, "value": false, "needs": "set",
              "for": "connection \"Quay\" of signal 1"},
             {"kind": "mask_bit", "bit": 4, "value": false, "needs": "set",
              "for": "connection \"Mill\" of signal 1"}])"},
        {"several hold, the most common first", SEVERAL_HOLD, "stuck", 1,
         "; held by mask bit 8 not set (needed by connection \"North\" of signal 2, connection "
         "\"South\" of signal 2), tag \"fog\" = 2 (needs >= 3 for connection \"Pier\" of signal 1)",
         R"([{"kind": "mask_bit", "bit": 8, "value": false, "needs": "set",
              "for": "connection \"North\" of signal 2"},
             {"kind": "mask_bit", "bit": 8, "value": false, "needs": "set",
              "for": "connection \"South\" of signal 2"},
             {"kind": "tag", "name": "fog", "value": 2, "needs": ">= 3",
              "for": "connection \"Pier\" of signal 1"}])"},
        {"an empty field is held by what the callers still to come wait for", MANY_WAIT, "stuck", 1,
         "; held by mask bit 1 not set (needed by signal 1), mask bit 2 not set (needed by signal "
         "2), mask bit 4 not set (needed by signal 3), and 2 more conditions",
         R"([{"kind": "mask_bit", "bit": 1, "value": false, "needs": "set", "for": "signal 1"},
             {"kind": "mask_bit", "bit": 2, "value": false, "needs": "set", "for": "signal 2"},
             {"kind": "mask_bit", "bit": 4, "value": false, "needs": "set", "for": "signal 3"},
             {"kind": "mask_bit", "bit": 8, "value": false, "needs": "set", "for": "signal 4"},
             {"kind": "mask_bit", "bit": 16, "value": false, "needs": "set", "for": "signal 5"}])"},
        {"a signal held by the values its tag takes over every play-through", NEVER_REACHED,
         "signal_never_active", 8,
         "; held by tag \"calls\" always 0 to 2 (needs >= 3 for signal 8)",
         R"([{"kind": "tag", "name": "calls", "value": [0, 2], "needs": ">= 3",
              "for": "signal 8"}])"},
        {"an act held by a bit that no play-through sets", NEVER_REACHED, "act_never_reached", 2,
         "; held by mask bit 64 never set (needed by act 2)",
         R"([{"kind": "mask_bit", "bit": 64, "value": false, "needs": "set", "for": "act 2"}])"},
        {"rules that each pass somewhere but never together name nothing", NEVER_REACHED,
         "signal_never_active", 9, "no play-through puts this signal on the field", "[]"},
    };
    for (const HeldCase &test : cases) {
        SCOPED_TRACE(test.name);
        const TempDir dir;
        dir.write("game_data.json", test.story);
        const ToolRun run = run_tool("check --json " + quoted(dir.path()));
        ASSERT_EQ(run.status, 3) << run.err;
        const Json report = run.answers().at(0);
        const Json *finding = finding_of(report, test.kind, test.subject);
        ASSERT_NE(finding, nullptr) << report.dump(2);
        const std::string reason = (*finding)["reason"];
        EXPECT_TRUE(reason.ends_with(test.reason)) << reason;
        EXPECT_EQ((*finding)["held_by"], Json::parse(test.held_by));
    }
}

TEST(HeldBy, ADeclaredDeadEndKeepsItsReasonAndStillTellsWhatHeldIt) {
    const TempDir dir;
    dir.write("game_data.json", TRUST_BLOCKS);
    dir.write("story_check.json", R"({"declared": [
        {"kind": "blocked", "subject": 5, "reason": "The coast guard never trusts a stranger."},
        {"kind": "connection_never_offered", "subject": "5:0", "reason": "no trust"},
        {"kind": "connection_never_offered", "subject": "5:1", "reason": "no trust"}]})");
    const Json report = run_tool("check --json " + quoted(dir.path())).answers().at(0);
    const Json *blocked = finding_of(report, "blocked", 5);
    ASSERT_NE(blocked, nullptr) << report.dump(2);
    EXPECT_EQ((*blocked)["reason"], "The coast guard never trusts a stranger.");
    EXPECT_EQ((*blocked)["held_by"].size(), 2u);

    const ToolRun text = run_tool("check " + quoted(dir.path()));
    EXPECT_EQ(text.status, 0) << text.out;
    EXPECT_THAT(text.out, HasSubstr("The coast guard never trusts a stranger.\n"
                                    "  at "));
    EXPECT_THAT(text.out, HasSubstr("\n  every way on is held by tag \"trust\" = 2 (needs > 3"));
    EXPECT_THAT(text.out, Not(HasSubstr("stranger.; ")));
}

} // namespace
} // namespace zanto
