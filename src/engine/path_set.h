// The path ids a story has used up. Stories number their paths from 1 upwards and the engine asks
// about them on every refresh, so ids from 0 up to a limit are kept as bits, bit n for id n: a
// lookup is a bit test, and a copy, which the author's tools make millions of times, copies a
// few words and never allocates once the copy has grown. Any other id is kept in a small sorted
// list beside the bits.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <set>
#include <vector>

namespace zanto {

class PathSet {
public:
    // Ids from 0 to BIT_IDS - 1 are kept as bits.
    static constexpr int64_t BIT_IDS = 4096;

    class const_iterator;
    using value_type = int64_t;
    using iterator = const_iterator;

    PathSet() = default;
    PathSet(const PathSet &) = default;
    PathSet(PathSet &&) noexcept = default;
    PathSet &operator=(PathSet &&) noexcept = default;
    // Copies into the memory the set already holds, and leaves an empty list of other ids alone:
    // tools put a story back over a copy of itself by the million.
    PathSet &operator=(const PathSet &other) {
        // A story's used-up paths take a word or two: copied one by one, with no call to
        // memmove, when the sizes agree, as they mostly do.
        if (bits_.size() == other.bits_.size())
            for (size_t word = 0; word < bits_.size(); ++word)
                bits_[word] = other.bits_[word];
        else
            bits_.assign(other.bits_.begin(), other.bits_.end());
        if (!others_.empty() || !other.others_.empty())
            others_ = other.others_;
        return *this;
    }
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
        if (!is_bit(id))
            return std::binary_search(others_.begin(), others_.end(), id);
        const auto word = static_cast<size_t>(id) / 64;
        return word < bits_.size() ? (bits_[word] >> (id % 64)) & 1 : 0;
    }
    // Adds an id; returns whether it was new.
    bool insert(int64_t id);
    // Removes an id; returns how many were removed (0 or 1).
    size_t erase(int64_t id);
    // The ids from 0 to 63 that the set holds, as bits: bit n for id n.
    uint64_t small_bits() const { return bits_.empty() ? 0 : bits_[0]; }
    // Whether an id is one of those that small_bits covers.
    static bool is_small(int64_t id) { return id >= 0 && id < 64; }
    // The ids from 0 to BIT_IDS - 1 that the set holds, as words of bits: bit n of word w for id
    // 64 w + n. The last word is never 0.
    const std::vector<uint64_t> &bits() const { return bits_; }
    // Replaces the ids from 0 to BIT_IDS - 1 with those of words of bits laid out as bits() lays
    // them out; the ids of words past the end are taken out.
    void assign_bits(const std::vector<uint64_t> &words);
    void clear() {
        bits_.clear();
        others_.clear();
    }
    bool empty() const { return bits_.empty() && others_.empty(); }
    size_t size() const;
    // The ids in ascending order.
    const_iterator begin() const;
    const_iterator end() const;
    std::set<int64_t> to_set() const;

    bool operator==(const PathSet &other) const = default;

private:
    static bool is_bit(int64_t id) { return id >= 0 && id < BIT_IDS; }
    // Drops the words of 0 at the end, so that equal sets hold equal words.
    void trim();

    std::vector<uint64_t> bits_;  // see bits()
    std::vector<int64_t> others_; // the ids that are not bits, ascending
};

// Walks the ids in ascending order: the negative ids of the list, then the bits, then the rest of
// the list.
class PathSet::const_iterator {
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = int64_t;
    using difference_type = std::ptrdiff_t;
    using pointer = const int64_t *;
    using reference = int64_t;

    const_iterator() = default;
    const_iterator(const PathSet *set, size_t other, int64_t bit)
        : set_(set), other_(other), bit_(bit) {
        skip_clear_bits();
    }

    int64_t operator*() const { return in_bits() ? bit_ : set_->others_[other_]; }
    const_iterator &operator++() {
        if (in_bits()) {
            ++bit_;
            skip_clear_bits();
        } else {
            ++other_;
            skip_clear_bits();
        }
        return *this;
    }
    const_iterator operator++(int) {
        const_iterator before = *this;
        ++*this;
        return before;
    }
    bool operator==(const const_iterator &other) const {
        return other_ == other.other_ && bit_ == other.bit_;
    }

private:
    // Whether the walk is among the bits: the negative ids are behind it and bits are left.
    bool in_bits() const {
        return bit_ < bits_end() && (other_ == set_->others_.size() || set_->others_[other_] >= 0);
    }
    int64_t bits_end() const { return static_cast<int64_t>(set_->bits_.size() * 64); }
    // Moves bit_ to the next id held as a bit, once the negative ids are behind, or to the end
    // of the bits.
    void skip_clear_bits() {
        if (other_ < set_->others_.size() && set_->others_[other_] < 0)
            return;
        while (bit_ < bits_end()) {
            const uint64_t rest =
                set_->bits_[static_cast<size_t>(bit_ / 64)] >> static_cast<unsigned>(bit_ % 64);
            if (rest != 0) {
                bit_ += std::countr_zero(rest);
                return;
            }
            bit_ = (bit_ / 64 + 1) * 64;
        }
        bit_ = bits_end();
    }

    const PathSet *set_ = nullptr;
    size_t other_ = 0; // the next id of the list
    int64_t bit_ = 0;  // the next id among the bits, or the end of the bits
};

inline PathSet::const_iterator PathSet::begin() const {
    return const_iterator(this, 0, 0);
}

inline PathSet::const_iterator PathSet::end() const {
    return const_iterator(this, others_.size(), static_cast<int64_t>(bits_.size() * 64));
}

inline std::set<int64_t> PathSet::to_set() const {
    return {begin(), end()};
}

inline bool PathSet::insert(int64_t id) {
    if (!is_bit(id)) {
        const auto at = std::lower_bound(others_.begin(), others_.end(), id);
        if (at != others_.end() && *at == id)
            return false;
        others_.insert(at, id);
        return true;
    }
    const auto word = static_cast<size_t>(id) / 64;
    if (word >= bits_.size())
        bits_.resize(word + 1, 0);
    const uint64_t bit = uint64_t{1} << (id % 64);
    const bool added = (bits_[word] & bit) == 0;
    bits_[word] |= bit;
    return added;
}

inline size_t PathSet::erase(int64_t id) {
    if (!is_bit(id)) {
        const auto at = std::lower_bound(others_.begin(), others_.end(), id);
        if (at == others_.end() || *at != id)
            return 0;
        others_.erase(at);
        return 1;
    }
    if (count(id) == 0)
        return 0;
    bits_[static_cast<size_t>(id) / 64] &= ~(uint64_t{1} << (id % 64));
    trim();
    return 1;
}

inline void PathSet::assign_bits(const std::vector<uint64_t> &words) {
    bits_.assign(words.begin(), words.begin() + static_cast<std::ptrdiff_t>(
                                                    std::min<size_t>(words.size(), BIT_IDS / 64)));
    trim();
}

inline void PathSet::trim() {
    while (!bits_.empty() && bits_.back() == 0)
        bits_.pop_back();
}

inline size_t PathSet::size() const {
    size_t ids = others_.size();
    for (const uint64_t word : bits_)
        ids += static_cast<size_t>(std::popcount(word));
    return ids;
}

} // namespace zanto
