// Every story state the checker has reached, once each: packed keys kept one after another in
// fixed-size blocks, a hash set of their numbers, and for each state the state and move it was
// first reached from, which give the shortest way to it. One thread adds states; others may
// read the keys of states already added meanwhile, since stored keys never move.
#pragma once

#include "page_run.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace zanto::story {

// Whether two packed keys of `words` words are equal. Keys are a few words: comparing them in
// place beats a call to memcmp.
inline bool same_key(const uint64_t *a, const uint64_t *b, size_t words) {
    for (size_t word = 0; word < words; ++word)
        if (a[word] != b[word])
            return false;
    return true;
}

class VisitedStates {
public:
    explicit VisitedStates(size_t key_words);

    // The hash of a key, for the calls below that take one.
    uint64_t hash(const uint64_t *key) const;
    // Adds a state unless it is known; returns its number and whether it was new.
    std::pair<uint32_t, bool> insert(const uint64_t *key, uint64_t hash, uint32_t parent,
                                     uint32_t move);
    // Whether a state is known.
    bool contains(const uint64_t *key, uint64_t hash) const;
    // Hints for a key to be looked up soon: the hash set's memory is far larger than the cache,
    // so a batch of lookups first asks for the table slot of each key, then for the stored key
    // that the slot names, and finds both at hand when it comes to them.
    void prefetch_slot(uint64_t hash) const {
        __builtin_prefetch(&table_[hash & (table_slots_ - 1)]);
    }
    void prefetch_stored_key(uint64_t hash) const {
        const uint32_t entry = table_[hash & (table_slots_ - 1)];
        if (entry != 0 && (entry & ~number_mask_) == fingerprint(hash))
            __builtin_prefetch(key(state_in(entry)));
    }
    // The packed key of a state, by number.
    const uint64_t *key(uint32_t state) const;
    uint32_t parent(uint32_t state) const { return link(state).parent; }
    uint32_t move(uint32_t state) const { return link(state).move; }
    size_t size() const { return count_; }
    // Bytes held for the states: keys, links and the hash set.
    size_t bytes() const;

private:
    struct Link {
        uint32_t parent;
        uint32_t move;
    };
    // States per block: 262144, whose keys fill whole huge pages.
    static constexpr unsigned BLOCK_BITS = 18;
    static constexpr size_t BLOCK = size_t{1} << BLOCK_BITS;

    // A table entry holds a state's number + 1 in its low bits, as many as the table has slot
    // bits, and in the bits above them (while there are any) the top bits of the state's hash:
    // a probe passes over most entries of other states without fetching their keys, which
    // mostly lie far outside the cache.
    uint32_t fingerprint(uint64_t hash) const {
        return fingerprint_bits_ == 0 ? 0
                                      : static_cast<uint32_t>(hash >> (64 - fingerprint_bits_))
                                            << (32 - fingerprint_bits_);
    }
    uint32_t state_in(uint32_t entry) const { return (entry & number_mask_) - 1; }
    void size_table(size_t slots);
    // The slot that holds a key, or the free slot where it would go.
    size_t slot_of(const uint64_t *key_words, uint64_t hash) const;
    // Puts a state into a free slot of the table, probing from its hash.
    void place(uint32_t state, uint64_t hash);
    const Link &link(uint32_t state) const {
        return links_[state >> BLOCK_BITS].as<Link>()[state & (BLOCK - 1)];
    }
    void grow_table();
    void add_block();

    // Read by every thread as it looks keys up.
    size_t key_words_;
    std::vector<PageRun> keys_;  // blocks of packed keys
    std::vector<PageRun> links_; // blocks of first-reached links
    // Written with every state added, by the thread that adds them: on a cache line of its own,
    // so that the readers' line stays in their caches.
    alignas(64) size_t count_ = 0;
    PageRun table_memory_;
    uint32_t *table_ = nullptr; // see fingerprint; 0 for a free slot
    size_t table_slots_ = 0;
    unsigned fingerprint_bits_ = 0;
    uint32_t number_mask_ = 0;
};

// The keys that one thread handed on lately. Most states are reached again soon after, by the
// same thread from a neighbouring state (two signals intercepted in either order): a key it
// handed on already needs no second record, since its first is numbered before it. A small
// table, a slot for each hash's low bits, where a key pushes out the one it shares a slot with.
class RecentKeys {
public:
    explicit RecentKeys(size_t key_words);

    // Whether the key is one of those remembered; remembers it when not.
    bool seen_again(const uint64_t *key, uint64_t hash);

private:
    static constexpr size_t SLOT_BITS = 10;

    size_t key_words_;
    std::vector<uint64_t> slots_; // per slot: the key's hash, then its words
};

} // namespace zanto::story
