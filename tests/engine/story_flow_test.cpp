/*
 * Checks how the story engine carries a player through signals: which connection a signal prefers,
 * what accepting an intercepted call keeps or takes back, how a hijack broadcast ends, and that
 * each make_move leaves the same state as the engine's transaction methods called one by one.
 * Stories come from JSON text through story_from_json, and each test drives a StoryEngine built
 * over that GameData. edit_state writes the mask, tags or last connection straight into an
 * engine's state, and refresh must follow a mask change before the queued hijack can be read. The
 * fixtures hold references into their own data, so data is declared before the signals and the
 * engine that point into it.
 */
#include "engine/story_engine.h"
#include "support/state_edit.h"
#include "support/story_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zanto {
namespace {

using testing::names_of;
using testing::story_from_json;

// Keeps the connections' order, so a test can compare the bits the engine put on its copies
// without comparing whole connections.
std::vector<int64_t> masks_of(const std::vector<Connection> &connections) {
    std::vector<int64_t> masks;
    for (const Connection &connection : connections)
        masks.push_back(connection.mask);
    return masks;
}

// One row of the preference table: rule is printed when the row fails, and expected is the index
// preferred_index must return for the story built from the row.
struct PreferenceCase {
    const char *rule;
    std::optional<std::string> preference;         // nothing: the key is left out
    std::vector<std::optional<std::string>> names; // nothing: that connection has no name
    size_t expected;
};

// A story of one signal with the case's preference and one connection per name.
GameData story_with(const PreferenceCase &test) {
    // The connections array exists from the start, so a row with no names still gives a signal
    // with an empty list rather than no key.
    Json signal = {{"path_id", 1}, {"connections", Json::array()}};
    // std::nullopt leaves preferred_connection out entirely, which the rows show is not the same
    // as an empty string when a connection has no name.
    if (test.preference)
        signal["preferred_connection"] = *test.preference;
    for (const std::optional<std::string> &name : test.names) {
        // A connection without a name gets no name key at all, not an empty one.
        Json connection = Json::object();
        if (name)
            connection["name"] = *name;
        signal["connections"].push_back(connection);
    }
    const Json story = {{"signals", Json::array({signal})}, {"initial_tags", Json::object()}};
    // Dumping and loading again sends the story through the same loader the fixture strings use.
    return story_from_json(story.dump());
}

// The rows pin down the matching: names must be equal byte for byte, the first match wins, and
// when nothing matches, including an empty list, the answer is 0. A missing preference behaves
// like an empty one toward named connections but never matches a connection without a name, so in
// the last row the 0 is only that fallback.
TEST(PreferredIndex, IsTheFirstConnectionNamedAsTheSignalPrefers) {
    const std::vector<PreferenceCase> cases = {
        {"the named connection", "Ferry", {"Customs", "Ferry"}, 1},
        {"the first of two with that name", "Ferry", {"Customs", "Ferry", "Ferry"}, 1},
        {"no connection has that name", "Lighthouse", {"Customs", "Ferry"}, 0},
        {"names are compared exactly", "ferry", {"Ferry", "ferry"}, 1},
        {"no connections at all", "Ferry", {}, 0},
        {"a missing preference matches an empty name", std::nullopt, {"Ferry", ""}, 1},
        {"a missing preference skips nameless ones", std::nullopt, {std::nullopt, "", ""}, 1},
        {"an empty preference matches an empty name", "", {std::nullopt, "Ferry", ""}, 2},
        {"a nameless connection alone is not preferred", std::nullopt, {"Ferry", std::nullopt}, 0},
    };
    for (const PreferenceCase &test : cases) {
        const GameData data = story_with(test);
        const Signal &signal = data.signals.at(0);
        // The list is passed apart from the signal so the same search can run over eligible
        // copies, as the Ferry test below does.
        EXPECT_EQ(StoryEngine::preferred_index(signal, signal.connections), test.expected)
            << test.rule;
    }
}

// Ines wants the ferry office, which takes her call once her worry reaches 2; the customs
// line needs a bit the story never sets. Nobody answers the night watchman, whose worry is
// extreme enough to wrap the sums.
const char *const FERRY = R"({"signals": [
    {"path_id": 1, "user_name": "Ines", "preferred_connection": "Ferry",
     "tag_changes": {"worry": 2, "called": 1},
     "connections": [
       {"id": 10, "name": "Customs", "required_mask": 64},
       {"id": 11, "name": "Ferry", "mask": 4, "note": "ferry",
        "comparisons": [{"origin": "worry", "operation": 1, "target_value": 2}]},
       {"id": 12, "name": "Lighthouse"}]},
    {"path_id": 2, "user_name": "Night watchman",
     "tag_changes": {"worry": 9223372036854775807, "sleep": -9223372036854775808, "owl": 1},
     "connections": [
       {"id": 20, "name": "Customs", "required_mask": 64},
       {"id": 21, "name": "Ferry",
        "comparisons": [{"origin": "worry", "operation": 4, "target_value": 0}]}]}],
  "initial_tags": {"worry": 0, "sleep": 5}})";

class FerryStory : public ::testing::Test {
protected:
    // Declared first because ines, watchman and engine refer into it and members are initialised
    // in declaration order.
    const GameData data = story_from_json(FERRY);
    const Signal &ines = data.signals[0];
    const Signal &watchman = data.signals[1];
    StoryEngine engine{data};
};

// Accepting Ines applies her tag changes before the connections are filtered: Customs needs bit
// 64, which the mask 0 lacks, Ferry's comparison then sees worry 2, and Lighthouse has no rule.
// New tags are appended after the initial worry and sleep, in order of first appearance.
TEST_F(FerryStory, AcceptingWithEligibleConnectionsKeepsTheSignalsChanges) {
    const SaveRecord before = engine.to_save();
    const std::vector<Connection> eligible = engine.accept_interception(ines);
    EXPECT_EQ(names_of(eligible), (std::vector<std::string>{"Ferry", "Lighthouse"}))
        << "the ferry's rule sees the worry Ines brings; customs lacks its bit";
    EXPECT_EQ(engine.state().tags.entries(),
              (std::vector<TagTable::Entry>{{"worry", 2}, {"sleep", 5}, {"called", 1}}));
    // Ferry is at 1 among the stored connections but at 0 here.
    EXPECT_EQ(StoryEngine::preferred_index(ines, eligible), 0u)
        << "the preference is found among the eligible copies, not the stored list";

    // Only the tags may differ from the save taken before: accepting records no note, sets no mask
    // bit and consumes no path.
    SaveRecord expected = before;
    expected.tags = engine.state().tags;
    EXPECT_EQ(engine.to_save(), expected) << "no rewards, mask or consumption yet";
    EXPECT_EQ(testing::active_paths(engine), (std::vector<int64_t>{1, 2}));
}

// The watchman's worry and sleep changes are the int64 extremes: sleep 5 plus the minimum wraps,
// and taking the change back must bring it to 5 again. Neither connection passes, Customs for want
// of bit 64, so accept_interception returns nothing and undoes the changes at once.
TEST_F(FerryStory, AcceptingWithoutEligibleConnectionsTakesTheChangesBackAtOnce) {
    const SaveRecord before = engine.to_save();
    EXPECT_TRUE(engine.accept_interception(watchman).empty());
    EXPECT_EQ(engine.state().tags.entries(),
              (std::vector<TagTable::Entry>{{"worry", 0}, {"sleep", 5}, {"owl", 0}}))
        << "extreme changes come back exactly; a tag first seen stays at 0, as after a cancel";

    // The one lasting trace is the owl entry, kept at 0.
    SaveRecord expected = before;
    expected.tags.set("owl", 0);
    EXPECT_EQ(engine.to_save(), expected);
    EXPECT_EQ(testing::active_paths(engine), (std::vector<int64_t>{1, 2}));
}

// A storm hijack (mask bit 1) whose coast guard line needs courage, and a hijack of static
// without connections (mask bit 2) whose generated bit lets an echo in after it.
const char *const STORM = R"({"signals": [
    {"path_id": 5, "hijack": true, "asa_mask": 1, "generated_mask": 8, "note": "storm",
     "tag_changes": {"fear": 1},
     "connections": [
       {"id": 50, "name": "Coastguard", "mask": 16,
        "comparisons": [{"origin": "courage", "operation": 1, "target_value": 1}]},
       {"id": 51, "name": "Harbour", "required_mask": 64, "mask": 32},
       {"id": 52, "name": "Lifeboat",
        "comparisons": [{"origin": "courage", "operation": 1, "target_value": 1}]}]},
    {"path_id": 6, "hijack": true, "asa_mask": 2, "generated_mask": 4, "note": "static",
     "achievements": [3], "tag_changes": {"static": 1}},
    {"path_id": 7, "hijack": true, "asa_mask": 4, "note": "echo"}],
  "initial_tags": {"courage": 0}})";

// A fixture for the STORM story, whose hijacks queue only once the mask holds their asa_mask bit.
class StormStory : public ::testing::Test {
protected:
    // Lets the story's bits in and returns the hijack that is queued then.
    const Signal &queue_hijack(int64_t mask) {
        // The mask is written directly and refresh recomputes the queue: mask 1 queues the storm
        // (path 5), mask 2 the static (path 6).
        edit_state(engine)->mask = mask;
        engine.refresh();
        // EXPECT rather than ASSERT, since a fatal assertion can only be used in a function
        // returning void.
        EXPECT_NE(engine.state().queued_hijack, nullptr);
        return *engine.state().queued_hijack;
    }

    const GameData data = story_from_json(STORM);
    StoryEngine engine{data};
};

// Ending the static broadcast finishes it outright, as it has no connections: path 6 is consumed,
// its generated_mask 4 is ORed into the mask 2 to give 6, its static change is applied, and bit 4
// matches the echo's asa_mask, so path 7 is queued next.
TEST_F(StormStory, AHijackWithoutConnectionsFinishesAndLetsTheNextOneIn) {
    const Signal &noise = queue_hijack(2);
    ASSERT_EQ(noise.path_id, 6);
    const HijackOutcome outcome = engine.end_hijack_broadcast(noise);
    EXPECT_EQ(outcome.end, HijackEnd::Finished);
    EXPECT_TRUE(outcome.connections.empty());
    EXPECT_EQ(engine.state().consumed, PathSet{6});
    EXPECT_EQ(engine.state().mask, 2 | 4);
    EXPECT_EQ(engine.state().tags.get("static"), 1);
    ASSERT_NE(engine.state().queued_hijack, nullptr);
    EXPECT_EQ(engine.state().queued_hijack->path_id, 7) << "the generated bit queues the echo";
    EXPECT_TRUE(engine.state().notes.empty()) << "rewards belong to the broadcast's start";
    EXPECT_TRUE(engine.state().achievements.empty());
}

// With courage at 0 none of the storm's three connections passes, so the broadcast blocks: the
// save is unchanged and the same Signal stays queued, compared by address.
TEST_F(StormStory, AHijackWhoseConnectionsAreAllClosedBlocksAndChangesNothing) {
    const Signal &storm = queue_hijack(1);
    ASSERT_EQ(storm.path_id, 5);
    const SaveRecord before = engine.to_save();
    const HijackOutcome outcome = engine.end_hijack_broadcast(storm);
    EXPECT_EQ(outcome.end, HijackEnd::Blocked);
    EXPECT_TRUE(outcome.connections.empty());
    EXPECT_EQ(engine.to_save(), before);
    EXPECT_EQ(engine.state().queued_hijack, &storm);
}

// Courage 1 lets Coastguard and Lifeboat through, while Harbour still lacks bit 64.
TEST_F(StormStory, AHijackWithOpenConnectionsOpensTheSwitchboardOnItsCopies) {
    const Signal &storm = queue_hijack(1);
    edit_state(engine)->tags.set("courage", 1);
    const SaveRecord before = engine.to_save();
    const HijackOutcome outcome = engine.end_hijack_broadcast(storm);
    EXPECT_EQ(outcome.end, HijackEnd::Switchboard);
    EXPECT_EQ(names_of(outcome.connections), (std::vector<std::string>{"Coastguard", "Lifeboat"}));
    // Coastguard's own mask 16 becomes 16 | 8 = 24, and Lifeboat's 0 becomes 8.
    EXPECT_EQ(masks_of(outcome.connections), (std::vector<int64_t>{16 | 8, 8}))
        << "each copy carries the hijack's generated bits";
    EXPECT_EQ(engine.to_save(), before) << "no changes, rewards or consumption before a connection";
    EXPECT_EQ(engine.state().queued_hijack, &storm);
    EXPECT_FALSE(engine.state().last_connection.has_value());
}

// Ines and the watchman on the field; a storm hijack (mask bit 1) with one open line, and a
// hijack of static without connections (mask bit 2).
const char *const MOVES = R"({"signals": [
    {"path_id": 1, "user_name": "Ines", "tag_changes": {"worry": 2},
     "connections": [
       {"id": 10, "name": "Ferry", "mask": 32, "note": "ferry", "achievements": [1],
        "tag_changes": {"calm": 1},
        "comparisons": [{"origin": "worry", "operation": 1, "target_value": 2}]},
       {"id": 11, "name": "Lighthouse", "tag_changes": {"calm": 2}}]},
    {"path_id": 2, "user_name": "Night watchman", "tag_changes": {"owl": 1},
     "connections": [{"id": 20, "name": "Customs", "required_mask": 64}]},
    {"path_id": 5, "hijack": true, "asa_mask": 1, "generated_mask": 8, "note": "storm",
     "tag_changes": {"fear": 1},
     "connections": [
       {"id": 50, "name": "Coastguard", "required_mask": 64},
       {"id": 51, "name": "Lifeboat", "mask": 16, "note": "lifeboat",
        "tag_changes": {"calm": -1}}]},
    {"path_id": 6, "hijack": true, "asa_mask": 2, "generated_mask": 4, "note": "static",
     "tag_changes": {"static": 1}}],
  "initial_tags": {"worry": 0}})";

// A move, or two, against the transactions the game runs for them one by one.
struct MoveCase {
    // name labels the trace; by_hand makes the direct engine calls whose resulting state the move
    // must match.
    const char *name;
    int64_t mask;                  // the story's mask before the move: which hijack is queued
    size_t signal;                 // the signal moved on, by its place in the story
    MoveKind first;                // the move that may open a switchboard
    std::optional<size_t> connect; // then connects the offered connection at this place
    bool leave;                    // or then leaves the switchboard
    MoveEnd end;                   // where the first move leaves the player
    std::function<void(StoryEngine &, const Signal &)> by_hand;
};

// Records the rewards of the eligible copy at a place, then finishes it, as the game does
// around a conversation.
void connect_by_hand(StoryEngine &engine, const Signal &signal, size_t place) {
    // For a normal signal the copy is taken after its changes are in place, for a hijack after the
    // broadcast; at() throws if place is out of range.
    const Connection copy = engine.eligible_connections(signal).at(place);
    engine.record_connection_rewards(copy);
    // The last argument marks a hijack, whose own changes finish_connection then adds after the
    // connection's.
    engine.finish_connection(signal, copy, signal.hijack);
}

// Each row runs one move, and possibly a Connect or Leave after it, on one engine, and the
// matching transactions by hand on a copy, then compares whole states. The storm offers only
// Lifeboat, since Coastguard needs bit 64, so place 0 is Lifeboat in both engines; the watchman's
// Customs needs bit 64 too, leaving the player on the field.
TEST(Moves, EachMoveLeavesTheStoryAsTheGamesTransactionsDo) {
    const GameData data = story_from_json(MOVES);
    const std::vector<MoveCase> cases = {
        {"intercept",
         0,
         0,
         MoveKind::Intercept,
         {},
         false,
         MoveEnd::Switchboard,
         [](StoryEngine &engine, const Signal &ines) { engine.accept_interception(ines); }},
        {"intercept, nothing offered",
         0,
         1,
         MoveKind::Intercept,
         {},
         false,
         MoveEnd::Field,
         [](StoryEngine &engine, const Signal &watchman) { engine.accept_interception(watchman); }},
        {"intercept, connect", 0, 0, MoveKind::Intercept, 0, false, MoveEnd::Switchboard,
         [](StoryEngine &engine, const Signal &ines) {
             engine.begin_normal_signal(ines);
             connect_by_hand(engine, ines, 0);
         }},
        {"intercept, leave",
         0,
         0,
         MoveKind::Intercept,
         {},
         true,
         MoveEnd::Switchboard,
         [](StoryEngine &engine, const Signal &ines) {
             engine.begin_normal_signal(ines);
             engine.cancel_normal_signal(ines);
         }},
        {"hijack, connect", 1, 2, MoveKind::Hijack, 0, false, MoveEnd::Switchboard,
         [](StoryEngine &engine, const Signal &storm) {
             engine.begin_hijack(storm);
             engine.end_hijack_broadcast(storm);
             connect_by_hand(engine, storm, 0);
         }},
        {"hijack, leave",
         1,
         2,
         MoveKind::Hijack,
         {},
         true,
         MoveEnd::Switchboard,
         [](StoryEngine &engine, const Signal &storm) {
             engine.begin_hijack(storm);
             engine.end_hijack_broadcast(storm);
         }},
        {"hijack without connections",
         2,
         3,
         MoveKind::Hijack,
         {},
         false,
         MoveEnd::Field,
         [](StoryEngine &engine, const Signal &noise) {
             engine.begin_hijack(noise);
             engine.end_hijack_broadcast(noise);
         }},
    };
    for (const MoveCase &test : cases) {
        SCOPED_TRACE(test.name);
        const Signal &signal = data.signals[test.signal];
        StoryEngine moved(data);
        // The row's mask decides which hijack refresh queues: 0 none, 1 the storm, 2 the static.
        edit_state(moved)->mask = test.mask;
        // The lighthouse finished earlier: a hijack without connections repeats its changes.
        edit_state(moved)->last_connection = data.signals[0].connections[1];
        moved.refresh();
        // Copied after refresh, so both engines start from the same state.
        StoryEngine by_hand = moved;
        // Both branches run on throwaway copies so by_hand is untouched; a normal signal's list is
        // what accept_interception returns after its changes, a hijack's is computed without its
        // changes.
        const std::vector<Connection> eligible =
            signal.hijack ? StoryEngine(by_hand).eligible_connections(signal)
                          : StoryEngine(by_hand).accept_interception(signal);

        // make_move gets the kind and the signal, and for Connect also one of the pointers it
        // offered.
        const MoveResult result = moved.make_move({test.first, &signal});
        EXPECT_EQ(result.end, test.end);
        // offered_copies turns the offered pointers back into copies, with any generated bits, so
        // they compare with the values.
        EXPECT_EQ(StoryEngine::offered_copies(signal, result.offered), eligible);
        if (test.connect)
            moved.make_move({MoveKind::Connect, &signal, result.offered.at(*test.connect)});
        if (test.leave)
            moved.make_move({MoveKind::Leave, &signal});
        test.by_hand(by_hand, signal);
        // Whole states are compared, not only the fields the other tests check.
        EXPECT_EQ(moved.state(), by_hand.state());
    }
}

// Through make_move the broadcast is begun before it blocks, so the storm's note is kept, unlike
// when end_hijack_broadcast is called alone.
TEST_F(StormStory, AHeardHijackWhoseConnectionsAreAllClosedBlocksTheStory) {
    const Signal &storm = queue_hijack(1);
    const MoveResult result = engine.make_move({MoveKind::Hijack, &storm});
    EXPECT_EQ(result.end, MoveEnd::Blocked);
    EXPECT_TRUE(result.offered.empty());
    EXPECT_EQ(engine.state().notes, std::vector<std::string>{"storm"}) << "the broadcast was heard";
    EXPECT_EQ(engine.state().queued_hijack, &storm);
}

} // namespace
} // namespace zanto
