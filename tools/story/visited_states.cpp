#include "visited_states.h"

#include <algorithm>
#include <bit>
#include <stdexcept>

namespace zanto::story {
namespace {

constexpr size_t FIRST_TABLE = 1024;

} // namespace

VisitedStates::VisitedStates(size_t key_words) : key_words_(key_words) {
    size_table(FIRST_TABLE);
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
    return keys_[state / BLOCK].as<uint64_t>() + (state % BLOCK) * key_words_;
}

void VisitedStates::add_block() {
    keys_.emplace_back(BLOCK * key_words_ * sizeof(uint64_t));
    links_.emplace_back(BLOCK * sizeof(Link));
}

void VisitedStates::size_table(size_t slots) {
    // A larger table is filled again from the keys: the smaller one goes first, so that the
    // two are never held at once.
    table_memory_ = PageRun();
    table_memory_ = PageRun(slots * sizeof(uint32_t));
    table_ = table_memory_.as<uint32_t>();
    table_slots_ = slots;
    // A table of 2^n slots holds at most 2^(n-1) states, whose numbers + 1 take n bits.
    const auto number_bits = static_cast<unsigned>(std::min<int>(32, std::countr_zero(slots)));
    fingerprint_bits_ = 32 - number_bits;
    number_mask_ = number_bits == 32 ? UINT32_MAX : (uint32_t{1} << number_bits) - 1;
}

void VisitedStates::place(uint32_t state, uint64_t hash) {
    const size_t slots = table_slots_ - 1;
    size_t slot = hash & slots;
    while (table_[slot] != 0)
        slot = (slot + 1) & slots;
    table_[slot] = (state + 1) | fingerprint(hash);
}

void VisitedStates::grow_table() {
    size_table(table_slots_ * 2);
    // The states go back in number order, which reads their keys one after another; the slots
    // of a few states ahead are asked for before they are filled.
    constexpr size_t AHEAD = 16;
    uint64_t hashes[AHEAD];
    const size_t slots = table_slots_ - 1;
    for (size_t first = 0; first < count_; first += AHEAD) {
        const size_t group = std::min(AHEAD, count_ - first);
        for (size_t at = 0; at < group; ++at) {
            hashes[at] = hash(key(static_cast<uint32_t>(first + at)));
            __builtin_prefetch(&table_[hashes[at] & slots], 1);
        }
        for (size_t at = 0; at < group; ++at)
            place(static_cast<uint32_t>(first + at), hashes[at]);
    }
}

size_t VisitedStates::slot_of(const uint64_t *key_words, uint64_t hash) const {
    const size_t slots = table_slots_ - 1;
    const uint32_t print = fingerprint(hash);
    size_t slot = hash & slots;
    for (; table_[slot] != 0; slot = (slot + 1) & slots)
        if ((table_[slot] & ~number_mask_) == print &&
            same_key(key(state_in(table_[slot])), key_words, key_words_))
            break;
    return slot;
}

bool VisitedStates::contains(const uint64_t *key_words, uint64_t hash) const {
    return table_[slot_of(key_words, hash)] != 0;
}

std::pair<uint32_t, bool> VisitedStates::insert(const uint64_t *key_words, uint64_t hash,
                                                uint32_t parent, uint32_t move) {
    // Linear probing in a table at most half full, which keeps probe runs short.
    if ((count_ + 1) * 2 > table_slots_)
        grow_table();
    const size_t slot = slot_of(key_words, hash);
    if (table_[slot] != 0)
        return {state_in(table_[slot]), false};
    if (count_ >= UINT32_MAX - 1)
        throw std::length_error("more story states than the checker can number");
    if (count_ % BLOCK == 0)
        add_block();
    const auto state = static_cast<uint32_t>(count_++);
    std::copy(key_words, key_words + key_words_,
              keys_.back().as<uint64_t>() + (state % BLOCK) * key_words_);
    links_.back().as<Link>()[state % BLOCK] = Link{parent, move};
    table_[slot] = (state + 1) | fingerprint(hash);
    return {state, true};
}

size_t VisitedStates::bytes() const {
    return keys_.size() * BLOCK * (key_words_ * sizeof(uint64_t) + sizeof(Link)) +
           table_slots_ * sizeof(uint32_t);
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
