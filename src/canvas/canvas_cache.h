// A store for drawing work worth keeping between frames (rendered lines, broken paragraphs,
// shapes, imprints of text). Every entry has a cost; when the costs add up past the budget, the
// least recently used entries are forgotten first, so the store never grows without end.
#pragma once

#include <cstddef>
#include <list>
#include <unordered_map>
#include <utility>

namespace zanto {

// Hash and Equal may be transparent, so that a light view of a key finds its entry.
template <typename Key, typename Value, typename Hash, typename Equal> class LruCache {
public:
    // A cache whose entries' costs add up to at most budget (a single entry may exceed it).
    explicit LruCache(std::size_t budget) : budget_(budget) {}

    // The value stored under the key, now the most recently used; null when there is none.
    template <typename Lookup> Value *find(const Lookup &key) {
        auto found = index_.find(key);
        if (found == index_.end()) {
            return nullptr;
        }
        entries_.splice(entries_.begin(), entries_, found->second);
        return &found->second->value;
    }

    // Stores value under key (which must be absent), forgetting the oldest entries beyond the
    // budget. The reference stays valid until the next insert.
    Value &insert(Key key, Value value, std::size_t cost) {
        entries_.push_front(Entry{key, std::move(value), cost});
        index_.emplace(std::move(key), entries_.begin());
        cost_ += cost;
        forget_oldest_beyond_budget();
        return entries_.front().value;
    }

    // Whether the key is held.
    template <typename Lookup> bool holds(const Lookup &key) const { return index_.contains(key); }
    // The costs of the entries held now, added up.
    std::size_t cost() const { return cost_; }
    // Entries held now.
    std::size_t size() const { return entries_.size(); }

private:
    struct Entry {
        Key key;
        Value value;
        std::size_t cost;
    };
    using Entries = std::list<Entry>;

    void forget_oldest_beyond_budget() {
        while (cost_ > budget_ && entries_.size() > 1) {
            index_.erase(entries_.back().key);
            cost_ -= entries_.back().cost;
            entries_.pop_back();
        }
    }

    std::size_t budget_;                                                     // the most cost kept
    std::size_t cost_ = 0;                                                   // cost kept now
    Entries entries_;                                                        // most recent first
    std::unordered_map<Key, typename Entries::iterator, Hash, Equal> index_; // entries by key
};

} // namespace zanto
