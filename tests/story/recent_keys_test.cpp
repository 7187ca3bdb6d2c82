// The checker's table of keys a thread handed on lately: a key is known again only when it was
// handed on before and no other key has taken its slot since.
#include "visited_states.h"

#include <gtest/gtest.h>

namespace zanto::story {
namespace {

constexpr size_t WORDS = 3;

TEST(RecentKeys, KnowsAKeyAgainUntilAnotherTakesItsSlot) {
    RecentKeys recent(WORDS);
    const uint64_t first[WORDS] = {1, 2, 3};
    const uint64_t second[WORDS] = {1, 2, 4};
    EXPECT_FALSE(recent.seen_again(first, 77));
    EXPECT_TRUE(recent.seen_again(first, 77));
    // Same slot, same hash, another key: not the first one, and it takes the slot.
    EXPECT_FALSE(recent.seen_again(second, 77));
    EXPECT_FALSE(recent.seen_again(first, 77));
    // Another slot leaves the first key where it is.
    EXPECT_FALSE(recent.seen_again(second, 78));
    EXPECT_TRUE(recent.seen_again(first, 77));
}

TEST(RecentKeys, AnEmptySlotMatchesNoKey) {
    // A state whose every field is zero packs to a key of zeros; whatever its hash, the first
    // time it comes it must be handed on.
    for (const uint64_t hash : {uint64_t{0}, uint64_t{1}, uint64_t{4096}, ~uint64_t{0}}) {
        RecentKeys recent(WORDS);
        const uint64_t zeros[WORDS] = {0, 0, 0};
        EXPECT_FALSE(recent.seen_again(zeros, hash)) << hash;
        EXPECT_TRUE(recent.seen_again(zeros, hash)) << hash;
    }
}

} // namespace
} // namespace zanto::story
