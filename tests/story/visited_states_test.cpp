// The checker's set of visited states, against the obvious model, with hashes chosen to collide;
// and its table of keys a thread handed on lately: a key is known again only when it was handed
// on before and no other key has taken its slot since.
#include "visited_states.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace zanto::story {
namespace {

constexpr size_t WORDS = 3;

TEST(VisitedStates, NumbersEachKeyOnceAsTheTableGrows) {
    // Enough keys for the table to grow many times, down to few bits of hash kept beside each
    // state's number; keys that differ in one word only.
    constexpr uint64_t COUNT = 300000;
    auto key_of = [](uint64_t n) { return std::vector<uint64_t>{n % 3, n / 3 % 5, n / 15}; };
    VisitedStates visited(WORDS);
    std::map<uint64_t, uint32_t> model;
    for (const uint64_t stride : {uint64_t{1}, uint64_t{7}})
        for (uint64_t at = 0; at < COUNT; ++at) {
            const uint64_t n = at * stride % COUNT;
            const std::vector<uint64_t> key = key_of(n);
            const auto [state, added] =
                visited.insert(key.data(), visited.hash(key.data()), static_cast<uint32_t>(n), 0);
            const auto [known, first] = model.emplace(n, state);
            ASSERT_EQ(added, first) << n;
            ASSERT_EQ(state, known->second) << n;
            ASSERT_EQ(std::vector<uint64_t>(visited.key(state), visited.key(state) + WORDS), key);
        }
    EXPECT_EQ(visited.size(), COUNT);
    for (const uint64_t n : {uint64_t{0}, COUNT - 1, COUNT, 5 * COUNT}) {
        const std::vector<uint64_t> key = key_of(n);
        EXPECT_EQ(visited.contains(key.data(), visited.hash(key.data())), n < COUNT) << n;
    }
}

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
