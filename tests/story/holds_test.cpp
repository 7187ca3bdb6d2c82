// The checker's judgement of one rule over the values a tag took: a rule is named as holding
// a signal back exactly when it fails for every value, as the engine's own comparison says.
#include "story_holds.h"

#include <gtest/gtest.h>

namespace zanto::story {
namespace {

// A story of one signal that waits for its tag "t" to compare with 2 by the operation.
GameData waiting_for_t(int64_t operation) {
    GameData data;
    data.initial_tags.set("t", 0);
    Signal signal;
    signal.path_id = 1;
    signal.comparisons = {Comparison{"t", operation, "", 2, nullptr}};
    data.signals.push_back(signal);
    return data;
}

bool held_over(const StoryIndex &index, int64_t low, int64_t high) {
    Exploration seen;
    seen.tag_low = {low};
    seen.tag_high = {high};
    return !held_signal(index, Scene::of_search(index, seen), 0).holds.empty();
}

TEST(Holds, ARuleHoldsExactlyWhenItFailsForEveryValueTheTagTook) {
    // 0 to 5 are the engine's operations; 6 is none of them and never passes.
    for (int64_t operation = 0; operation <= 6; ++operation) {
        const GameData data = waiting_for_t(operation);
        const StoryIndex index(data);
        for (int64_t low = 0; low <= 4; ++low)
            for (int64_t high = low; high <= 4; ++high) {
                bool fails_for_every_value = true;
                for (int64_t value = low; value <= high; ++value)
                    fails_for_every_value &= !apply_operation(operation, value, 2);
                EXPECT_EQ(held_over(index, low, high), fails_for_every_value)
                    << "operation " << operation << ", t from " << low << " to " << high;
            }
    }
}

} // namespace
} // namespace zanto::story
