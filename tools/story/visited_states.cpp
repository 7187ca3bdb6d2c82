#include "visited_states.h"

#include <algorithm>
#include <stdexcept>

namespace zanto::story {
namespace {

constexpr size_t BLOCK = size_t{1} << 16;
constexpr size_t FIRST_TABLE = 1024;

} // namespace

VisitedStates::VisitedStates(size_t key_words) : key_words_(key_words), table_(FIRST_TABLE, 0) {
    // Room for the block pointers of every state that can be numbered, so that adding a block
    // never moves them while other threads read keys.
    constexpr size_t MOST_BLOCKS = (size_t{UINT32_MAX} + BLOCK - 1) / BLOCK;
    keys_.reserve(MOST_BLOCKS);
    links_.reserve(MOST_BLOCKS);
}

uint64_t VisitedStates::hash(const uint64_t *key) const {
    uint64_t h = 0x9E3779B97F4A7C15ull;
    for (size_t word = 0; word < key_words_; ++word) {
        h ^= key[word];
        h *= 0xBF58476D1CE4E5B9ull;
        h ^= h >> 31;
    }
    // The table takes the low bits: mix the high ones down into them.
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    return h ^ (h >> 33);
}

const uint64_t *VisitedStates::key(uint32_t state) const {
    return keys_[state / BLOCK].get() + (state % BLOCK) * key_words_;
}

void VisitedStates::add_block() {
    // Every key and link is written before it is read: the blocks need no clearing.
    keys_.push_back(std::make_unique_for_overwrite<uint64_t[]>(BLOCK * key_words_));
    links_.push_back(std::make_unique_for_overwrite<Link[]>(BLOCK));
}

void VisitedStates::grow_table() {
    std::vector<uint32_t> bigger(table_.size() * 2, 0);
    const size_t slots = bigger.size() - 1;
    constexpr size_t AHEAD = 16; // entries between asking for a stored key and hashing it
    for (size_t at = 0; at < table_.size(); ++at) {
        if (at + AHEAD < table_.size() && table_[at + AHEAD] != 0)
            __builtin_prefetch(key(table_[at + AHEAD] - 1));
        const uint32_t entry = table_[at];
        if (entry == 0)
            continue;
        size_t slot = hash(key(entry - 1)) & slots;
        while (bigger[slot] != 0)
            slot = (slot + 1) & slots;
        bigger[slot] = entry;
    }
    table_ = std::move(bigger);
}

bool VisitedStates::contains(const uint64_t *key_words, uint64_t hash) const {
    const size_t slots = table_.size() - 1;
    for (size_t slot = hash & slots; table_[slot] != 0; slot = (slot + 1) & slots)
        if (same_key(key(table_[slot] - 1), key_words, key_words_))
            return true;
    return false;
}

std::pair<uint32_t, bool> VisitedStates::insert(const uint64_t *key_words, uint64_t hash,
                                                uint32_t parent, uint32_t move) {
    // Linear probing at most half full: a probe that misses costs a look at a stored key.
    if ((count_ + 1) * 2 > table_.size())
        grow_table();
    const size_t slots = table_.size() - 1;
    size_t slot = hash & slots;
    for (; table_[slot] != 0; slot = (slot + 1) & slots)
        if (same_key(key(table_[slot] - 1), key_words, key_words_))
            return {table_[slot] - 1, false};
    if (count_ >= UINT32_MAX - 1)
        throw std::length_error("more story states than the checker can number");
    if (count_ % BLOCK == 0)
        add_block();
    const auto state = static_cast<uint32_t>(count_++);
    std::copy(key_words, key_words + key_words_, keys_.back().get() + (state % BLOCK) * key_words_);
    links_.back()[state % BLOCK] = Link{parent, move};
    table_[slot] = state + 1;
    return {state, true};
}

size_t VisitedStates::bytes() const {
    return keys_.size() * BLOCK * (key_words_ * sizeof(uint64_t) + sizeof(Link)) +
           table_.size() * sizeof(uint32_t);
}

RecentKeys::RecentKeys(size_t key_words)
    : key_words_(key_words), slots_((size_t{1} << SLOT_BITS) * (1 + key_words), 0) {
    // A key lands in the slot of its hash's low bits: an empty slot holds a hash whose low
    // bits are another slot's, which no key matches.
    for (size_t slot = 0; slot < (size_t{1} << SLOT_BITS); ++slot)
        slots_[slot * (1 + key_words)] = slot ^ 1;
}

bool RecentKeys::seen_again(const uint64_t *key, uint64_t hash) {
    uint64_t *slot = &slots_[(hash & ((size_t{1} << SLOT_BITS) - 1)) * (1 + key_words_)];
    if (slot[0] == hash && same_key(slot + 1, key, key_words_))
        return true;
    slot[0] = hash;
    std::copy(key, key + key_words_, slot + 1);
    return false;
}

} // namespace zanto::story
