/*
 * Tests carry_story, which moves a StoryState played on one GameData onto a new GameData. It
 * returns an optional state, or no state together with a `why` naming the reason. The helpers
 * build stories whose initial tags are trust and fear at 0. in_play builds a state partway through
 * an act. The tests check that tags, mask, used-up paths, notes, achievements and act carry over.
 * They also check that signal pointers are rebound to the new story's signals by path id, that
 * changed or used-up hijacks are dropped, and that acts which no longer fit make the story start
 * again.
 */
#include "engine/story_carry.h"

#include <gtest/gtest.h>

namespace zanto {
namespace {

// Every other Signal field keeps its default, so stories differ only in path, id and hijack.
Signal signal(int64_t path_id, int64_t id, bool hijack = false) {
    Signal made;
    made.path_id = path_id;
    made.id = id;
    made.hijack = hijack;
    return made;
}

GameData story(std::vector<Signal> signals, std::vector<int64_t> acts = {8, 16}) {
    GameData data;
    data.signals = std::move(signals);
    data.act_tags = std::move(acts);
    data.initial_tags.set("trust", 0);
    data.initial_tags.set("fear", 0);
    return data;
}

// Keeps the order of the pointers, so tests compare the field's order as well as its contents.
std::vector<int64_t> path_ids(const std::vector<const Signal *> &signals) {
    std::vector<int64_t> ids;
    for (const Signal *each : signals)
        ids.push_back(each->path_id);
    return ids;
}

// A story in act 1 with signals 1 and 2 on offer, 3 used up and hijack 9 waiting.
StoryState in_play(const GameData &old) {
    // Indexes refer to the story built in the tests, where signals[1], signals[0] and signals[3]
    // are paths 2, 1 and 9.
    StoryState state = StoryState::beginning(old);
    state.mask = 8 | 2;
    state.tags.set("trust", 4);
    state.consumed.insert(3);
    state.notes = {"harbour"};
    state.achievements = {1};
    state.act_index = 1;
    state.active = {&old.signals[1], &old.signals[0]};
    state.queued_hijack = &old.signals[3];
    return state;
}

TEST(CarryStory, KeepsTheStateAndTheSignalsTheNewStoryStillHolds) {
    const GameData old = story({signal(1, 1), signal(2, 2), signal(3, 3), signal(9, 9, true)});
    // The new story drops signal 2, moves signal 1 to the end and adds tag "hope".
    GameData fresh = story({signal(9, 9, true), signal(3, 3), signal(4, 4), signal(1, 1)});
    fresh.initial_tags.set("hope", 5);
    const CarriedStory carried = carry_story(in_play(old), fresh);
    ASSERT_TRUE(carried.state) << carried.why;
    const StoryState &state = *carried.state;
    // The field held paths 2 and 1; path 2 is gone, so only 1 is left.
    EXPECT_EQ(path_ids(state.active), std::vector<int64_t>{1});
    EXPECT_EQ(state.active[0], &fresh.signals[3]); // points into the new content
    EXPECT_EQ(state.queued_hijack, &fresh.signals[0]);
    // 8 | 2 = 10, carried over unchanged.
    EXPECT_EQ(state.mask, 10);
    EXPECT_EQ(state.tags.get("trust"), 4);
    EXPECT_EQ(state.tags.get("hope"), 5); // a new tag starts at its initial value
    EXPECT_EQ(state.consumed.count(3), 1u);
    EXPECT_EQ(state.notes, std::vector<std::string>{"harbour"});
    EXPECT_EQ(state.achievements, std::vector<int64_t>{1});
    EXPECT_EQ(state.act_index, 1);
}

TEST(CarryStory, DropsSignalsThatChangedKindOrIdOrAreUsedUp) {
    const GameData old = story({signal(1, 1), signal(2, 2), signal(3, 3), signal(9, 9, true)});
    struct Case {
        const char *what;
        std::vector<Signal> signals;
    };
    // Each case changes only the hijack, so path 1 still carries over; in the third, path 3 is in
    // consumed, so a hijack on it is dropped.
    const std::vector<Case> cases{
        {"the hijack became a normal signal", {signal(1, 1), signal(9, 9)}},
        {"the hijack has another signal id", {signal(1, 1), signal(9, 10, true)}},
        {"the hijack's path is the used-up one", {signal(1, 1), signal(3, 9, true)}},
    };
    for (const Case &c : cases) {
        const GameData fresh = story(c.signals);
        const CarriedStory carried = carry_story(in_play(old), fresh);
        ASSERT_TRUE(carried.state) << c.what;
        EXPECT_EQ(carried.state->queued_hijack, nullptr) << c.what;
        EXPECT_EQ(path_ids(carried.state->active), std::vector<int64_t>{1}) << c.what;
    }
}

TEST(CarryStory, StartsAgainWhenTheActsNoLongerFit) {
    const GameData old = story({signal(1, 1)}, {8, 16, 32});
    struct Case {
        const char *what;
        int64_t act_index;
        bool game_over;
        std::vector<int64_t> new_acts;
        bool carried;
    };
    // With acts {8}, act index 1 equals the act count, so it is the story's end and still fits,
    // while index 2 is beyond it; a finished story at index 3 restarts once a fourth act makes
    // index 3 an act again. `why` is empty exactly when the state carries over.
    const std::vector<Case> cases{
        {"the act is beyond the new acts", 2, false, {8}, false},
        {"the act is the new story's end", 1, false, {8}, true},
        {"the story was over and acts were added", 3, true, {8, 16, 32, 64}, false},
        {"the story was over and still is", 3, true, {8, 16, 32}, true},
    };
    for (const Case &c : cases) {
        StoryState before = StoryState::beginning(old);
        before.act_index = c.act_index;
        before.game_over = c.game_over;
        const CarriedStory carried = carry_story(before, story({signal(1, 1)}, c.new_acts));
        EXPECT_EQ(carried.state.has_value(), c.carried) << c.what;
        EXPECT_EQ(carried.why.empty(), c.carried) << c.what << ": " << carried.why;
    }
}

} // namespace
} // namespace zanto
