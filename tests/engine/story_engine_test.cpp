/*
 * Tests StoryEngine on stories built from JSON with story_from_json. The cases cover comparison
 * rules, signal availability by mask bits and rules, refresh filling the field up to four active
 * signals, queued hijacks, act passing, reset, and the sharing of ConnectionCopy values.
 * edit_state changes the engine's state directly to set up each case. _consume, refresh, reset and
 * make_move then drive the engine. A seventy-signal case checks refresh against
 * refreshed_one_by_one, a reference that walks the signals in story order.
 */
#include "engine/story_engine.h"
#include "support/state_edit.h"
#include "support/story_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <set>
#include <utility>
#include <vector>

namespace zanto {
namespace {

using testing::active_paths;
using testing::story_from_json;

// Throws rather than returning, so a mistyped path id in a test fails loudly.
const Signal &signal_with_path(const GameData &data, int64_t path_id) {
    for (const Signal &signal : data.signals)
        if (signal.path_id == path_id)
            return signal;
    throw std::logic_error("no such signal");
}

// `rule` is the JSON text of one or more comparisons, spliced into a signal's comparisons array.
struct RuleCase {
    const char *name;
    const char *rule;
    bool passes;
};

void PrintTo(const RuleCase &c, std::ostream *out) {
    *out << c.name;
}

class Compare : public ::testing::TestWithParam<RuleCase> {};

TEST_P(Compare, EvaluatesOneRuleAgainstTheTags) {
    const GameData data = story_from_json(std::string(R"({"signals": [], "initial_tags":
        {"three": 3, "five": 5, "big": 9223372036854775807}})"));
    const StoryEngine engine(data);
    // rule_data has no tags of its own; the origin and target names in its rules are read by
    // `engine` against data's tags.
    const GameData rule_data = story_from_json(std::string(R"({"signals": [{"path_id": 1,
        "comparisons": [)") + GetParam().rule + "]}], \"initial_tags\": {}}");
    EXPECT_EQ(engine.compare(rule_data.signals[0].comparisons), GetParam().passes);
}

TEST_P(Compare, ReadsTheSameForTheStorysOwnSignalsWhereverTheTableHoldsTheTags) {
    // The story's own rules are read by tag number, through the place of each tag in the
    // story's table: a table holding the tags in another order, behind one more, reads the same.
    const GameData data = story_from_json(std::string(R"({"signals": [{"path_id": 1,
        "comparisons": [)") + GetParam().rule +
                                          R"(]}], "initial_tags":
        {"three": 3, "five": 5, "big": 9223372036854775807}})");
    StoryEngine engine(data);
    EXPECT_EQ(engine.is_signal_available(data.signals[0]), GetParam().passes);
    TagTable reordered;
    for (const auto &[name, value] :
         std::vector<TagTable::Entry>{{"extra", 1}, {"big", INT64_MAX}, {"five", 5}, {"three", 3}})
        reordered.set(name, value);
    // The tags are replaced after the engine is built, with an extra tag first and the others in
    // reverse order.
    edit_state(engine)->tags = reordered;
    EXPECT_EQ(engine.is_signal_available(data.signals[0]), GetParam().passes) << "reordered";
}

// From the cases: operation 0 is equal, 1 >=, 2 >, 3 <=, 4 < and 5 !=, while 6 and -1 fail; a
// missing operation means equal. A rule with no origin passes whatever its operation. Worked:
// TargetTagBeatsTargetValue compares three (3) with five (5) for equality, ignoring target_value
// 3, so it fails.
INSTANTIATE_TEST_SUITE_P(
    Table, Compare,
    ::testing::Values(
        RuleCase{"NoOriginPassesEvenWithBadOperation", R"({"operation": 9})", true},
        RuleCase{"NullOrigin", R"({"origin": null, "operation": -1})", true},
        RuleCase{"EmptyOrigin", R"({"origin": "", "operation": 6})", true},
        RuleCase{"OperationSixFails", R"({"origin": "three", "operation": 6})", false},
        RuleCase{"OperationMinusOneFails", R"({"origin": "three", "operation": -1})", false},
        RuleCase{"EqualToValue", R"({"origin": "three", "target_tag": "", "target_value": 3})",
                 true},
        RuleCase{"DefaultOperationIsEqual", R"({"origin": "three", "target_value": 4})", false},
        RuleCase{"UnknownTagReadsZero", R"({"origin": "nothing", "operation": 0})", true},
        RuleCase{"GreaterOrEqual", R"({"origin": "three", "operation": 1, "target_value": 3})",
                 true},
        RuleCase{"Greater", R"({"origin": "three", "operation": 2, "target_value": 3})", false},
        RuleCase{"LessOrEqual", R"({"origin": "three", "operation": 3, "target_value": 3})", true},
        RuleCase{"Less", R"({"origin": "three", "operation": 4, "target_tag": "five"})", true},
        RuleCase{"NotEqual", R"({"origin": "five", "operation": 5, "target_tag": "three"})", true},
        RuleCase{"TargetTagBeatsTargetValue",
                 R"({"origin": "three", "target_tag": "five", "target_value": 3})", false},
        RuleCase{"UnknownTargetTagReadsZero",
                 R"({"origin": "three", "operation": 2, "target_tag": "nothing"})", true},
        RuleCase{"OperationAsText", R"({"origin": "big", "operation": "2", "target_value": 0})",
                 true},
        RuleCase{"SecondRuleFails",
                 R"({"origin": "three", "target_value": 3}, {"origin": "five", "target_value": 3})",
                 false}),
    [](const auto &info) { return info.param.name; });

// The initial mask 3 has bits 1 and 2. Signal 2 needs 6 (bits 2 and 4), signal 3 needs only bit 2
// and a == 1 holds, and signal 4's -1 needs every bit; signal 1 has no mask.
TEST(Availability, NeedsEveryMaskBitBeforeTheRules) {
    const GameData data = story_from_json(R"({"signals": [
        {"path_id": 1},
        {"path_id": 2, "asa_mask": 6},
        {"path_id": 3, "asa_mask": 2, "comparisons": [{"origin": "a", "target_value": 1}]},
        {"path_id": 4, "asa_mask": -1}],
      "initial_tags": {"a": 1}, "manager": {"initial_mask": 3}})");
    const StoryEngine engine(data);
    EXPECT_TRUE(engine.is_signal_available(data.signals[0]));
    EXPECT_FALSE(engine.is_signal_available(data.signals[1])) << "bit 4 is missing";
    EXPECT_TRUE(engine.is_signal_available(data.signals[2]));
    EXPECT_FALSE(engine.is_signal_available(data.signals[3]));
}

// The field holds four; consuming path 2 frees a slot, and path 5 fills it at the end, in story
// order.
TEST(Refresh, FifthSignalWaitsForRoom) {
    const GameData data = story_from_json(R"({"signals": [
        {"path_id": 1}, {"path_id": 2}, {"path_id": 3}, {"path_id": 4}, {"path_id": 5}],
      "initial_tags": {}})");
    StoryEngine engine(data);
    EXPECT_EQ(active_paths(engine), (std::vector<int64_t>{1, 2, 3, 4}));
    engine._consume(signal_with_path(data, 2));
    EXPECT_EQ(active_paths(engine), (std::vector<int64_t>{1, 3, 4, 5}));
    EXPECT_EQ(engine.state().consumed, (PathSet{2}));
}

// The hijack at index 5 is queued while the field is full; while it stays queued, a freed slot is
// not filled, and consuming the hijack clears the queue and lets path 5 in.
TEST(Refresh, HijackQueuesBehindFourActiveAndHoldsBackLaterSignals) {
    const GameData data = story_from_json(R"({"signals": [
        {"path_id": 1}, {"path_id": 2}, {"path_id": 3}, {"path_id": 4}, {"path_id": 5},
        {"path_id": 9, "hijack": true}, {"path_id": 6}],
      "initial_tags": {}})");
    StoryEngine engine(data);
    ASSERT_NE(engine.state().queued_hijack, nullptr);
    EXPECT_EQ(engine.state().queued_hijack->path_id, 9);
    EXPECT_EQ(active_paths(engine), (std::vector<int64_t>{1, 2, 3, 4}));
    engine._consume(signal_with_path(data, 1));
    EXPECT_EQ(active_paths(engine), (std::vector<int64_t>{2, 3, 4})) << "nothing activates";
    engine._consume(signal_with_path(data, 9));
    EXPECT_EQ(engine.state().queued_hijack, nullptr);
    EXPECT_EQ(active_paths(engine), (std::vector<int64_t>{2, 3, 4, 5}));
}

// "hijack": 1 reads as a hijack; path 2, after it in story order, does not activate, while path 1
// before it does.
TEST(Refresh, SignalsBeforeAQueuedHijackStillActivate) {
    const GameData data = story_from_json(R"({"signals": [
        {"path_id": 1}, {"path_id": 9, "hijack": 1}, {"path_id": 2}],
      "initial_tags": {}})");
    StoryEngine engine(data);
    EXPECT_EQ(active_paths(engine), (std::vector<int64_t>{1}));
    EXPECT_EQ(engine.state().queued_hijack->path_id, 9);
}

// Two signals sharing path 1 take one slot, and consuming either one uses up the path for both.
TEST(Refresh, SharedPathIdIsOneSignal) {
    const GameData data = story_from_json(R"({"signals": [
        {"path_id": 1, "name": "a"}, {"path_id": 1, "name": "b"}, {"path_id": 2}],
      "initial_tags": {}})");
    StoryEngine engine(data);
    EXPECT_EQ(active_paths(engine), (std::vector<int64_t>{1, 2}));
    engine._consume(data.signals[0]);
    EXPECT_EQ(active_paths(engine), (std::vector<int64_t>{2})) << "the twin is consumed too";
}

Connection named(const std::string &name) {
    Connection connection;
    connection.name = name;
    return connection;
}

// Copies share what they hold: every way of copying, moving, putting back and letting go leaves
// each copy holding what it should, and the sanitizer build sees every copy freed once.
TEST(ConnectionCopy, CopiesHoldTheirConnectionUntilTheLastLetsGo) {
    ConnectionCopy harbour(named("Harbour"));
    ConnectionCopy kept = harbour;
    ConnectionCopy lighthouse(named("Lighthouse"));
    lighthouse = kept; // the lighthouse's only holder lets go
    EXPECT_EQ(lighthouse->name, "Harbour");
    const ConnectionCopy &itself = lighthouse;
    // Self-assignment through a reference must leave the held connection in place.
    lighthouse = itself;
    harbour.reset();
    EXPECT_FALSE(harbour.has_value());
    EXPECT_EQ(kept->name, "Harbour") << "the other holders keep it";
    // A moved-from copy holds nothing, and the moved-to copy holds the value without the shared
    // connection being freed.
    ConnectionCopy moved = std::move(kept);
    EXPECT_FALSE(kept.has_value());
    EXPECT_EQ(moved->name, "Harbour");
    moved = ConnectionCopy(named("Pier"));
    EXPECT_EQ(moved->name, "Pier");
    EXPECT_EQ(lighthouse->name, "Harbour");
    // Two separately made copies of equal connections compare equal.
    EXPECT_TRUE(lighthouse == ConnectionCopy(named("Harbour"))) << "== compares what is held";
    EXPECT_FALSE(lighthouse == moved);
    kept = std::move(lighthouse);
    EXPECT_EQ(kept->name, "Harbour");
}

// Seventy signals, so that the engine's sets of signals take two words: small, shared, large and
// negative path ids, masks up to bit 63, rules and hijacks, spread over both words.
GameData seventy_signals() {
    Json signals = Json::array();
    for (int index = 0; index < 70; ++index) {
        int64_t path_id = index + 1;
        if (index >= 60 && index <= 64)
            path_id = 63; // one path across the two words
        else if (index == 65 || index == 66)
            path_id = 200;
        else if (index == 67)
            path_id = -5;
        else if (index == 68)
            path_id = 64;
        // Hijacks are index 30 (path 31) and index 66 (path 200, shared with index 65).
        Json signal = {{"path_id", path_id}, {"hijack", index == 30 || index == 66}};
        // Indexes 3, 10, 17, ... get a mask of one bit among bits 0 to 4; indexes 62 and 69 get
        // bit 63 alone.
        if (index % 7 == 3)
            signal["asa_mask"] = int64_t{1} << (index % 5);
        if (index == 62 || index == 69)
            signal["asa_mask"] = std::numeric_limits<int64_t>::min();
        if (index % 11 == 5)
            signal["comparisons"] = Json::array({{{"origin", "a"}, {"operation", 1}}});
        signals.push_back(signal);
    }
    return story_from_json(Json{{"signals", signals}, {"initial_tags", {{"a", 0}}}}.dump());
}

// What refresh makes of a state without acts, one signal at a time in story order.
std::pair<std::vector<int64_t>, int64_t> refreshed_one_by_one(const StoryEngine &engine) {
    const StoryState &state = engine.state();
    std::vector<int64_t> active = active_paths(engine);
    for (const Signal &signal : engine.data.signals) {
        if (state.consumed.count(signal.path_id) != 0 ||
            std::find(active.begin(), active.end(), signal.path_id) != active.end() ||
            !engine.is_signal_available(signal))
            continue;
        if (signal.hijack)
            return {active, signal.path_id};
        if (active.size() < ACTIVE_LIMIT)
            active.push_back(signal.path_id);
    }
    return {active, 0};
}

TEST(Refresh, AgreesWithTheSignalsReadOneByOneAcrossManySignals) {
    const GameData data = seventy_signals();
    struct Case {
        const char *name;
        int64_t mask;
        std::vector<int64_t> used_up;
        std::vector<size_t> on_field; // signal indexes
        int64_t a;
    };
    std::vector<int64_t> first_sixty;
    for (int64_t path_id = 1; path_id <= 60; ++path_id)
        first_sixty.push_back(path_id);
    std::vector<int64_t> all_but_hijack_path = first_sixty;
    std::erase(all_but_hijack_path, 31);
    // Worked: "the field full" sets mask 31 (bits 0 to 4) with indexes 0, 1, 2, 4 (paths 1, 2, 3,
    // 5) on the field, so no slot is free and only a hijack can change the result.
    const Case cases[] = {
        {"a new story", 0, {}, {}, 0},
        {"the first word used up", 0, first_sixty, {}, 0},
        {"the first word used up, every mask bit set", -1, first_sixty, {}, 1},
        {"a shared path on the field", -1, all_but_hijack_path, {61}, 1},
        {"large and negative paths used up", -1, {1, 2, 3, 200, -5, 64}, {}, 1},
        {"the field full", 31, {}, {0, 1, 2, 4}, 1},
        {"only bit 63 and the hijack's path used up",
         std::numeric_limits<int64_t>::min(),
         all_but_hijack_path,
         {},
         0},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        StoryEngine engine(data);
        {
            // The edit lives in its own block, so it is gone before the reference and refresh read
            // the state.
            auto state = edit_state(engine);
            state->mask = test.mask;
            state->consumed = PathSet(std::set<int64_t>(test.used_up.begin(), test.used_up.end()));
            state->active.clear();
            for (const size_t index : test.on_field)
                state->active.push_back(&data.signals[index]);
            // The queue is emptied because the reference starts with no hijack queued.
            state->queued_hijack = nullptr;
            state->tags.set("a", test.a);
        }
        const auto [active, hijack] = refreshed_one_by_one(engine);
        engine.refresh();
        EXPECT_EQ(active_paths(engine), active);
        EXPECT_EQ(engine.state().queued_hijack ? engine.state().queued_hijack->path_id : 0, hijack);
    }
}

// Acts pass at mask thresholds 1, 2 and 4; signal 1 carries id 64, and signal 2 carries id 7.
const char *const ACTS = R"({"signals": [
    {"path_id": 1, "id": 64}, {"path_id": 2, "id": 7}, {"path_id": 3},
    {"path_id": 4, "asa_mask": 1}, {"path_id": 5, "asa_mask": 1, "hijack": true}],
  "initial_tags": {}, "act_tags": [1, 2, 4]})";

TEST(ActStep, PassesOneActPerRefreshKeepingSignal64) {
    const GameData data = story_from_json(ACTS);
    StoryEngine engine(data);
    EXPECT_EQ(active_paths(engine), (std::vector<int64_t>{1, 2, 3}));
    // Mask 3 meets both the first and second thresholds, yet only one act passes per refresh; bit
    // 1 also makes paths 4 and 5 available.
    edit_state(engine)->mask = 1 | 2; // two thresholds met at once
    engine._consume(signal_with_path(data, 3));
    EXPECT_EQ(engine.state().act_index, 1);
    EXPECT_EQ(active_paths(engine), (std::vector<int64_t>{1, 4}))
        << "id 64 survives, id 7 is consumed, new signals activate in the same refresh";
    EXPECT_TRUE(engine.state().consumed.count(2));
    EXPECT_EQ(engine.state().queued_hijack->path_id, 5);
    engine.refresh();
    EXPECT_EQ(engine.state().act_index, 2) << "the second act passes at the next refresh";
    EXPECT_FALSE(engine.state().game_over);
}

// Index 2 is the last act, and mask 4 meets its threshold: the index moves to 3, the story ends
// and the field empties. A later refresh with every bit set activates nothing and queues no
// hijack.
TEST(ActStep, LastActEndsTheStoryForGood) {
    const GameData data = story_from_json(ACTS);
    StoryEngine engine(data);
    edit_state(engine)->act_index = 2;
    edit_state(engine)->mask = 4;
    engine.refresh();
    EXPECT_TRUE(engine.state().game_over);
    EXPECT_EQ(engine.state().act_index, 3);
    EXPECT_TRUE(engine.state().active.empty());
    edit_state(engine)->mask = -1;
    engine.refresh();
    EXPECT_TRUE(engine.state().active.empty());
    EXPECT_EQ(engine.state().queued_hijack, nullptr);
}

// A threshold of 0 passes while the engine is built; with no acts at all, even a full mask never
// ends the story.
TEST(ActStep, ZeroThresholdPassesAtOnceAndEmptyActsNeverEnd) {
    const GameData zero = story_from_json(R"({"signals": [{"path_id": 1}], "initial_tags": {},
        "act_tags": [0, 8]})");
    const StoryEngine passed(zero);
    EXPECT_EQ(passed.state().act_index, 1);
    EXPECT_EQ(active_paths(passed), (std::vector<int64_t>{1}));

    const GameData endless = story_from_json(R"({"signals": [], "initial_tags": {}})");
    StoryEngine engine(endless);
    edit_state(engine)->mask = -1;
    engine.refresh();
    EXPECT_FALSE(engine.state().game_over);
}

// Reset takes the mask from manager.initial_mask and the tags from initial_tags, drops consumed
// paths, notes and added tags, and refreshes the field again.
TEST(Reset, StartsOverFromTheContent) {
    const GameData data = story_from_json(R"({"signals": [{"path_id": 1, "asa_mask": 2}],
        "initial_tags": {"b": 2, "a": 1}, "manager": {"initial_mask": 2}, "act_tags": [16]})");
    StoryEngine engine(data);
    edit_state(engine)->tags.add("a", 5);
    edit_state(engine)->tags.add("new", 1);
    edit_state(engine)->notes.push_back("n");
    engine._consume(data.signals[0]);
    engine.reset();
    EXPECT_EQ(engine.state().mask, 2);
    EXPECT_EQ(engine.state().tags, data.initial_tags);
    EXPECT_TRUE(engine.state().consumed.empty());
    EXPECT_TRUE(engine.state().notes.empty());
    EXPECT_EQ(active_paths(engine), (std::vector<int64_t>{1}));
}

TEST(Reset, FollowsContentReadAgainIntoTheSamePlace) {
    GameData data = story_from_json(R"({"signals": [
        {"path_id": 1, "comparisons": [{"origin": "a", "operation": 1, "target_value": 1}],
         "connections": [{"tag_changes": {"a": 1}}]}],
      "initial_tags": {"a": 0}})");
    StoryEngine engine(data);
    EXPECT_TRUE(engine.state().active.empty());
    // The content is replaced in the same object the engine was built on, and reset then reads the
    // new signals and tags.
    data = story_from_json(R"({"signals": [
        {"path_id": 1, "comparisons": [{"origin": "b", "operation": 1, "target_value": 1}],
         "connections": [{"tag_changes": {"b": 2}}]},
        {"path_id": 2, "comparisons": [{"origin": "b", "operation": 1, "target_value": 3}]}],
      "initial_tags": {"a": 0, "b": 1}})");
    engine.reset();
    EXPECT_EQ(active_paths(engine), (std::vector<int64_t>{1}));
    // After Intercept, the Connect move applies tag change b += 2 (1 to 3), which meets signal 2's
    // rule b >= 3.
    engine.make_move({MoveKind::Intercept, &data.signals[0]});
    engine.make_move({MoveKind::Connect, &data.signals[0], &data.signals[0].connections[0]});
    EXPECT_EQ(engine.state().tags.get("b"), 3);
    EXPECT_EQ(active_paths(engine), (std::vector<int64_t>{2}));
}

} // namespace
} // namespace zanto
