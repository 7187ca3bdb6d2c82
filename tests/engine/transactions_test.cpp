/*
 * Tests the engine's transactions one at a time and in the order the game calls them: beginning
 * and cancelling a normal signal, recording a connection's rewards, finishing a connection,
 * beginning and finishing hijacks with or without connections, and passing acts. Each test loads a
 * story from JSON, drives a StoryEngine over it, and checks the tags, mask, consumed paths, notes,
 * achievements and queued hijack left behind. Some tests run make_move on one engine and the
 * value-returning transactions on a second, and compare what each leaves. The HarbourStory fixture
 * declares data before the references and engine that point into it.
 */
#include "engine/story_engine.h"
#include "support/state_edit.h"
#include "support/story_fixture.h"

#include <gtest/gtest.h>

#include <limits>

namespace zanto {
namespace {

using testing::active_paths;
using testing::names_of;
using testing::story_from_json;

// Mara's call opens the harbour (mask bit 4), which lets the pirates' hijack break in.
const char *const HARBOUR = R"({"signals": [
    {"path_id": 1, "user_name": "Mara", "tag_changes": {"trust": 2, "met_mara": 1},
     "connections": [
       {"id": 10, "name": "Harbour",
        "comparisons": [{"origin": "trust", "operation": 1, "target_value": 2}],
        "tag_changes": {"trust": 5, "harbour": 1}, "mask": 4, "note": "harbour",
        "achievements": [3, 3.0, "3", 1]},
       {"id": 11, "name": "Lighthouse",
        "comparisons": [{"origin": "trust", "operation": 1, "target_value": 3}]},
       {"id": 12, "name": "Customs", "required_mask": 64}]},
    {"path_id": 9, "hijack": true, "asa_mask": 4, "generated_mask": 8,
     "tag_changes": {"fear": 1, "pirates_heard": 1}, "note": "pirates", "achievements": [2],
     "connections": [
       {"id": 20, "name": "Coastguard", "comparisons": [{"origin": "fear", "target_value": 0}],
        "tag_changes": {"fear": 10, "rescued": 1}, "mask": 16, "note": "coastguard",
        "achievements": [2, 5]},
       {"id": 21, "name": "Nobody", "comparisons": [{"origin": "fear", "operation": 4}]}]}],
  "initial_tags": {"trust": 0, "fear": 0}})";

class HarbourStory : public ::testing::Test {
protected:
    // Intercepts Mara and connects her with the harbour.
    void connect_mara_with_harbour() {
        // Mara's own changes give trust 2, so only Harbour is offered: Lighthouse compares against
        // 3 and Customs needs bit 64.
        const MoveResult accepted = engine.make_move({MoveKind::Intercept, &mara});
        // In a helper returning void a failed ASSERT returns only from the helper, and the calling
        // test goes on.
        ASSERT_EQ(accepted.offered, std::vector<const Connection *>{&mara.connections[0]});
        // Connecting finishes Mara and sets bit 4, which queues the pirates' hijack.
        engine.make_move({MoveKind::Connect, &mara, accepted.offered[0]});
    }

    const GameData data = story_from_json(HARBOUR);
    const Signal &mara = data.signals[0];
    const Signal &pirates = data.signals[1];
    StoryEngine engine{data};
};

TEST_F(HarbourStory, NormalSignalFinishedAddsSignalThenConnectionChanges) {
    // begin_normal_signal applies Mara's changes first and returns the copies whose rules pass on
    // them.
    const std::vector<Connection> eligible = engine.begin_normal_signal(mara);
    EXPECT_EQ(names_of(eligible), std::vector<std::string>{"Harbour"})
        << "the rules see trust 2 from the signal's own changes; Customs lacks its mask bit";
    EXPECT_EQ(eligible[0].mask, 4) << "a normal signal's copies keep their mask";
    EXPECT_EQ(engine.state().tags.get("trust"), 2);
    EXPECT_TRUE(engine.state().notes.empty()) << "no rewards at acceptance";

    // Notes and achievements come only from this call, neither from begin nor from finish.
    engine.record_connection_rewards(eligible[0]);
    EXPECT_EQ(engine.state().notes, std::vector<std::string>{"harbour"});
    EXPECT_EQ(engine.state().achievements, (std::vector<int64_t>{3, 1}))
        << "3, 3.0 and \"3\" are one";

    // Finishing adds the connection's changes on top of the signal's: trust 2 + 5 = 7, with
    // met_mara and harbour appended in that order; mask 0 | 4 = 4, path 1 is consumed, and bit 4
    // now covers the pirates' asa_mask 4.
    engine.finish_connection(mara, eligible[0], false);
    EXPECT_EQ(
        engine.state().tags.entries(),
        (std::vector<TagTable::Entry>{{"trust", 7}, {"fear", 0}, {"met_mara", 1}, {"harbour", 1}}));
    EXPECT_EQ(engine.state().mask, 4);
    EXPECT_EQ(engine.state().consumed, PathSet{1});
    EXPECT_EQ(engine.state().achievements, (std::vector<int64_t>{3, 1}))
        << "finishing adds no twins";
    ASSERT_TRUE(engine.state().last_connection.has_value());
    EXPECT_EQ(engine.state().last_connection->name, "Harbour");
    ASSERT_NE(engine.state().queued_hijack, nullptr) << "the new mask bit lets the hijack in";
    EXPECT_EQ(engine.state().queued_hijack->path_id, 9);
}

// Cancelling subtracts what begin added, but a tag that begin created keeps its entry at 0, so the
// save differs only by met_mara.
TEST_F(HarbourStory, NormalSignalAbandonedTakesChangesBackButKeepsNewTagsAtZero) {
    const SaveRecord before = engine.to_save();
    engine.begin_normal_signal(mara);
    engine.cancel_normal_signal(mara);
    EXPECT_EQ(engine.state().tags.entries(),
              (std::vector<TagTable::Entry>{{"trust", 0}, {"fear", 0}, {"met_mara", 0}}));
    SaveRecord expected = before;
    expected.tags.set("met_mara", 0);
    EXPECT_EQ(engine.to_save(), expected) << "no mask, rewards or consumption";
    EXPECT_EQ(active_paths(engine), std::vector<int64_t>{1});

    // Trust is 2, not 4, because the cancel had taken the first 2 back.
    engine.begin_normal_signal(mara);
    EXPECT_EQ(engine.state().tags.get("trust"), 2)
        << "intercepting again applies the changes again";
}

// high: 5 + INT64_MAX wraps to INT64_MIN + 4; cancelling subtracts the same amount with the same
// wrap and lands back on 5, and low likewise on -5.
TEST(Transactions, TakingBackExtremeAmountsRestoresTagsExactly) {
    const GameData data = story_from_json(R"({"signals": [{"path_id": 1,
        "tag_changes": {"low": -9223372036854775808, "high": 9223372036854775807}}],
      "initial_tags": {"low": -5, "high": 5}})");
    StoryEngine engine(data);
    engine.begin_normal_signal(data.signals[0]);
    EXPECT_EQ(engine.state().tags.get("high"), std::numeric_limits<int64_t>::min() + 4) << "wraps";
    engine.cancel_normal_signal(data.signals[0]);
    EXPECT_EQ(engine.state().tags.get("low"), -5);
    EXPECT_EQ(engine.state().tags.get("high"), 5);
}

TEST_F(HarbourStory, HijackWithConnectionTestsRulesBeforeItsOwnChanges) {
    connect_mara_with_harbour();
    ASSERT_EQ(engine.state().queued_hijack, &pirates);

    // begin_hijack records the hijack's note and achievement 2 after Mara's rewards but leaves its
    // tag changes for the finish, so Coastguard's fear rule is judged on fear 0.
    engine.begin_hijack(pirates);
    EXPECT_EQ(engine.state().notes, (std::vector<std::string>{"harbour", "pirates"}));
    EXPECT_EQ(engine.state().achievements, (std::vector<int64_t>{3, 1, 2}));
    EXPECT_EQ(engine.state().tags.get("fear"), 0) << "a hijack's changes wait for its finish";

    // Nobody's rule fails, leaving Coastguard alone; its copy's mask is its own 16 ORed with the
    // generated 8.
    const std::vector<Connection> eligible = engine.eligible_connections(pirates);
    ASSERT_EQ(names_of(eligible), std::vector<std::string>{"Coastguard"});
    EXPECT_EQ(eligible[0].mask, 16 | 8) << "the copy carries the hijack's generated mask";
    EXPECT_EQ(pirates.connections[0].mask, 16) << "the stored connection keeps its own";

    // Achievement 2 is already held from the hijack, so only 5 is added.
    engine.record_connection_rewards(eligible[0]);
    EXPECT_EQ(engine.state().notes, (std::vector<std::string>{"harbour", "pirates", "coastguard"}));
    EXPECT_EQ(engine.state().achievements, (std::vector<int64_t>{3, 1, 2, 5}));

    // fear is 0 + 10 from Coastguard + 1 from the hijack = 11, and rescued lands before
    // pirates_heard; the mask gains 16 and 8, giving 28, and path 9 leaves the queue.
    engine.finish_connection(pirates, eligible[0], true);
    EXPECT_EQ(engine.state().tags.entries(), (std::vector<TagTable::Entry>{{"trust", 7},
                                                                           {"fear", 11},
                                                                           {"met_mara", 1},
                                                                           {"harbour", 1},
                                                                           {"rescued", 1},
                                                                           {"pirates_heard", 1}}))
        << "the connection's changes come before the hijack's";
    EXPECT_EQ(engine.state().mask, 4 | 16 | 8);
    EXPECT_EQ(engine.state().consumed, (PathSet{1, 9}));
    EXPECT_EQ(engine.state().queued_hijack, nullptr);
}

// What a copy carries that the engine and the switchboard read.
std::vector<std::string> described(const std::vector<Connection> &connections) {
    std::vector<std::string> lines;
    for (const Connection &copy : connections) {
        std::string line = copy.name.value_or("?") + " mask " + std::to_string(copy.mask) +
                           " note " + copy.note + " changes";
        for (const auto &[tag, amount] : copy.tag_changes.entries())
            line += " " + tag + "=" + std::to_string(amount);
        lines.push_back(line);
    }
    return lines;
}

// engine takes moves while by_value takes the value-returning transactions; after each step both
// must offer or hold the same.
TEST_F(HarbourStory, MovesOfferTheStoredConnectionsOfTheEligibleCopies) {
    auto copies_of = [](const Signal &signal, const MoveResult &result) {
        return StoryEngine::offered_copies(signal, result.offered);
    };
    StoryEngine by_value{data};
    const MoveResult accepted = engine.make_move({MoveKind::Intercept, &mara});
    EXPECT_EQ(described(copies_of(mara, accepted)), described(by_value.accept_interception(mara)));
    EXPECT_EQ(engine.state().tags, by_value.state().tags);

    engine.make_move({MoveKind::Connect, &mara, accepted.offered[0]});
    // by_value's tags already carry Mara's changes from accept_interception, so
    // eligible_connections finds Harbour at 0 without begin_normal_signal.
    by_value.finish_connection(mara, by_value.eligible_connections(mara)[0], false);
    ASSERT_EQ(engine.state().queued_hijack, &pirates);
    const std::vector<std::string> pirates_copies = {"Coastguard mask 24 note coastguard "
                                                     "changes fear=10 rescued=1"};
    // Hearing the hijack again after Leave must offer the same single copy, with mask 16 | 8 = 24.
    for (const char *time : {"first", "again"}) {
        const MoveResult heard = engine.make_move({MoveKind::Hijack, &pirates});
        EXPECT_EQ(described(copies_of(pirates, heard)),
                  described(by_value.eligible_connections(pirates)))
            << time;
        EXPECT_EQ(described(copies_of(pirates, heard)), pirates_copies)
            << time << ": the hijack's copy carries its generated mask";
        engine.make_move({MoveKind::Leave, &pirates});
    }
    // Connect gets the stored connection, not a copy; the mask check below shows the engine adds
    // the generated bits itself.
    engine.make_move({MoveKind::Connect, &pirates, &pirates.connections[0]});
    // by_value never begins the hijack, so its notes and achievements differ; only mask and
    // last_connection are compared.
    by_value.finish_connection(pirates, by_value.eligible_connections(pirates)[0], true);
    EXPECT_EQ(engine.state().mask, by_value.state().mask) << "the hijack's generated mask too";
    EXPECT_EQ(engine.state().last_connection, by_value.state().last_connection)
        << "the copy the story remembers";
}

// A second begin_hijack must leave the save as after the first: note and achievement are not added
// twice.
TEST_F(HarbourStory, BeginningAHijackAgainRecordsNothingNew) {
    connect_mara_with_harbour();
    engine.begin_hijack(pirates);
    const SaveRecord once = engine.to_save();
    engine.begin_hijack(pirates);
    EXPECT_EQ(engine.to_save(), once);
}

// With fear at 1 both connections fail, yet the hijack lists some, so finishing it alone throws
// TransactionError and changes nothing; FAIL catches a call that returns normally.
TEST_F(HarbourStory, HijackWithListedButIneligibleConnectionsRefusesToFinishAlone) {
    connect_mara_with_harbour();
    edit_state(engine)->tags.set("fear", 1); // neither connection passes now
    ASSERT_TRUE(engine.eligible_connections(pirates).empty());
    const SaveRecord before = engine.to_save();
    try {
        engine.finish_hijack_without_connection(pirates);
        FAIL() << "the refusal is missing";
    } catch (const TransactionError &error) {
        EXPECT_STREQ(error.what(),
                     "hijack has serialized connections but none are currently eligible");
    }
    EXPECT_EQ(engine.to_save(), before);
    EXPECT_EQ(engine.state().queued_hijack, &pirates);
}

// Two hijacks without connections that follow a finished call one after the other.
const char *const STATIC = R"({"signals": [
    {"path_id": 1, "connections": [{"id": 10, "tag_changes": {"bond": 3}, "mask": 1}]},
    {"path_id": 8, "hijack": true, "asa_mask": 1, "generated_mask": 2,
     "tag_changes": {"static": 1}},
    {"path_id": 9, "hijack": 1, "asa_mask": 2, "generated_mask": 4,
     "tag_changes": {"static": 1}}],
  "initial_tags": {}})";

// Finishing path 1 sets bit 1, which queues hijack 8; its generated bit 2 then queues 9, whose
// hijack flag is the number 1. Each finish repeats the last connection's bond +3 and adds its own
// static +1: bond 3 + 3 + 3 = 9, static 2, mask 1 | 2 | 4.
TEST(HijackWithoutConnections, EachRepeatsTheLastFinishedConnectionsChanges) {
    const GameData data = story_from_json(STATIC);
    StoryEngine engine(data);
    const std::vector<Connection> eligible = engine.begin_normal_signal(data.signals[0]);
    engine.finish_connection(data.signals[0], eligible.at(0), false);
    EXPECT_EQ(engine.state().tags.get("bond"), 3);

    for (const int64_t path_id : {8, 9}) {
        ASSERT_NE(engine.state().queued_hijack, nullptr);
        ASSERT_EQ(engine.state().queued_hijack->path_id, path_id);
        engine.begin_hijack(*engine.state().queued_hijack);
        engine.finish_hijack_without_connection(*engine.state().queued_hijack);
    }
    EXPECT_EQ(engine.state().tags.entries(),
              (std::vector<TagTable::Entry>{{"bond", 9}, {"static", 2}}));
    EXPECT_EQ(engine.state().mask, 1 | 2 | 4);
    EXPECT_EQ(engine.state().consumed, (PathSet{1, 8, 9}));
    EXPECT_EQ(engine.state().queued_hijack, nullptr);
    EXPECT_EQ(engine.state().last_connection->tag_changes.get("bond"), 3) << "left unchanged";
}

// The mask is set by hand, so no connection has finished; finishing hijack 8 adds only static 1
// and bit 2, which queues 9.
TEST(HijackWithoutConnections, WithoutAFinishedConnectionAddsOnlyItsOwnChanges) {
    const GameData data = story_from_json(STATIC);
    StoryEngine engine(data);
    edit_state(engine)->mask = 1;
    engine.refresh();
    ASSERT_EQ(engine.state().queued_hijack, &data.signals[1]);
    engine.finish_hijack_without_connection(data.signals[1]);
    EXPECT_EQ(engine.state().tags.entries(), (std::vector<TagTable::Entry>{{"static", 1}}));
    EXPECT_EQ(engine.state().mask, 1 | 2);
    EXPECT_EQ(engine.state().queued_hijack, &data.signals[2]);
}

// act_tags lists 4 and 32. Finishing path 1 puts bit 4 in the mask, act_index moves to 1, paths 3
// and 5 are consumed while path 2, whose id is 64, stays, and path 4 becomes active as its
// asa_mask 4 is now set.
TEST(FinishConnection, PassingAnActKeepsSignal64AndActivatesTheNextOnes) {
    const GameData data = story_from_json(R"({"signals": [
        {"path_id": 1, "connections": [{"id": 1, "mask": 4}]},
        {"path_id": 2, "id": 64}, {"path_id": 3, "id": 7},
        {"path_id": 4, "asa_mask": 4},
        {"path_id": 5, "connections": [{"id": 2, "mask": 32}]}],
      "initial_tags": {}, "act_tags": [4, 32]})");
    StoryEngine engine(data);
    // Path 4 is not active at first: its asa_mask 4 is not in the empty mask.
    ASSERT_EQ(active_paths(engine), (std::vector<int64_t>{1, 2, 3, 5}));
    engine.finish_connection(data.signals[0], engine.eligible_connections(data.signals[0]).at(0),
                             false);
    EXPECT_EQ(engine.state().act_index, 1);
    EXPECT_EQ(active_paths(engine), (std::vector<int64_t>{2, 4}));
    EXPECT_EQ(engine.state().consumed, (PathSet{1, 3, 5}));

    // Bit 32, the second act tag, is set by hand; finishing path 2 with an empty Connection then
    // ends the game and leaves nothing active.
    edit_state(engine)->mask |= 32;
    engine.finish_connection(data.signals[1], Connection{}, false);
    EXPECT_TRUE(engine.state().game_over) << "the last act ends the story";
    EXPECT_TRUE(engine.state().active.empty());
}

} // namespace
} // namespace zanto
