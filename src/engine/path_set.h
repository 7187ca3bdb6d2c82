// The path ids a story has used up. A story has a few dozen paths and the engine asks about
// them on every refresh, so the ids are kept sorted in one small array, and the small ones also
// as bits: looking one up is a bit test or touches a single cache line, and taking ids out and
// putting them back again, as the author's tools do millions of times, never allocates once the
// array has grown.
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <set>
#include <vector>

namespace zanto {

class PathSet {
public:
    using value_type = int64_t;
    using const_iterator = std::vector<int64_t>::const_iterator;
    using iterator = const_iterator;

    PathSet() = default;
    PathSet(std::initializer_list<int64_t> ids) {
        for (const int64_t id : ids)
            insert(id);
    }
    explicit PathSet(const std::set<int64_t> &ids) {
        for (const int64_t id : ids)
            insert(id);
    }

    // 1 when the set holds the id, else 0.
    size_t count(int64_t id) const {
        if (is_small(id))
            return (small_ >> id) & 1;
        return std::binary_search(ids_.begin(), ids_.end(), id);
    }
    // Adds an id; returns whether it was new.
    bool insert(int64_t id) {
        // Tools that put a whole set back add its ids in ascending order: each goes at the end.
        if (ids_.empty() || ids_.back() < id) {
            ids_.push_back(id);
        } else {
            const auto at = std::lower_bound(ids_.begin(), ids_.end(), id);
            if (at != ids_.end() && *at == id)
                return false;
            ids_.insert(at, id);
        }
        if (is_small(id))
            small_ |= uint64_t{1} << id;
        return true;
    }
    // Removes an id; returns how many were removed (0 or 1).
    size_t erase(int64_t id) {
        const auto at = std::lower_bound(ids_.begin(), ids_.end(), id);
        if (at == ids_.end() || *at != id)
            return 0;
        ids_.erase(at);
        if (is_small(id))
            small_ &= ~(uint64_t{1} << id);
        return 1;
    }
    // The ids from 0 to 63 that the set holds, as bits: bit n for id n.
    uint64_t small_bits() const { return small_; }
    // Whether an id is one of those that small_bits covers.
    static bool is_small(int64_t id) { return id >= 0 && id < 64; }
    void clear() {
        ids_.clear();
        small_ = 0;
    }
    bool empty() const { return ids_.empty(); }
    size_t size() const { return ids_.size(); }
    // The ids in ascending order.
    const_iterator begin() const { return ids_.begin(); }
    const_iterator end() const { return ids_.end(); }
    std::set<int64_t> to_set() const { return {ids_.begin(), ids_.end()}; }

    bool operator==(const PathSet &other) const = default;

private:
    std::vector<int64_t> ids_; // ascending, each once
    // The ids from 0 to 63 once more, as bits: stories number their paths from 1, and the
    // engine asks about every path on every refresh.
    uint64_t small_ = 0;
};

} // namespace zanto
