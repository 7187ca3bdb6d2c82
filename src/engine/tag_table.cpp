/*
 * Keeps named int64 counters in order of first appearance, with names and values in parallel
 * vectors. Lookups scan the names with same_name until the table passes INDEXED_FROM tags, after
 * which set builds index_ and every lookup goes through it. Each name appended gives the table a
 * fresh names_ number from new_names, and equality and copy assignment rely on matching numbers to
 * skip comparing or copying the names.
 */
#include "engine/tag_table.h"

#include "engine/readings.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>

namespace zanto {

namespace {

template <typename Word> Word load(const char *bytes) {
    Word word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// Tag names are short and most differ in length or early: comparing them in place, a word at a
// time, is cheaper than calling memcmp for every entry of the table. Names of 4 bytes or more
// are read as words that together cover them, the last one overlapping the one before.
bool same_name(std::string_view a, std::string_view b) {
    const size_t size = a.size();
    if (size != b.size())
        return false;
    // For 11 bytes the loop compares bytes 0 to 7 and the final load bytes 3 to 10; for exactly 8
    // the loop does nothing and the final load covers all of them.
    if (size >= 8) {
        for (size_t at = 0; at + 8 < size; at += 8)
            if (load<uint64_t>(a.data() + at) != load<uint64_t>(b.data() + at))
                return false;
        return load<uint64_t>(a.data() + size - 8) == load<uint64_t>(b.data() + size - 8);
    }
    // For 5 bytes the two words are bytes 0 to 3 and 1 to 4.
    if (size >= 4)
        return load<uint32_t>(a.data()) == load<uint32_t>(b.data()) &&
               load<uint32_t>(a.data() + size - 4) == load<uint32_t>(b.data() + size - 4);
    for (size_t at = 0; at < size; ++at)
        if (a[at] != b[at])
            return false;
    return true;
}

} // namespace

uint64_t TagTable::new_names() {
    static std::atomic<uint64_t> last{0};
    // Counting starts after 0, so no table with names ever gets the 0 of a table without names,
    // and the atomic add keeps numbers unique across threads.
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

TagTable &TagTable::assign_names_and_values(const TagTable &other) {
    names_in_order_ = other.names_in_order_;
    values_ = other.values_;
    names_ = other.names_;
    // The index is copied only when the source has one, and an index of our own is cleared
    // otherwise, so place never reads an index that disagrees with the names.
    if (!other.index_.empty())
        index_ = other.index_;
    else if (!index_.empty())
        index_.clear();
    return *this;
}

TagTable::TagTable(TagTable &&other) noexcept
    : names_in_order_(std::move(other.names_in_order_)), values_(std::move(other.values_)),
      names_(std::exchange(other.names_, 0)), index_(std::move(other.index_)) {
    // The source is left as an empty table with names_ 0.
    other.names_in_order_.clear();
    other.values_.clear();
    other.index_.clear();
}

TagTable &TagTable::operator=(TagTable &&other) noexcept {
    names_in_order_ = std::move(other.names_in_order_);
    values_ = std::move(other.values_);
    index_ = std::move(other.index_);
    names_ = std::exchange(other.names_, 0);
    other.names_in_order_.clear();
    other.values_.clear();
    other.index_.clear();
    return *this;
}

bool TagTable::operator==(const TagTable &other) const {
    if (values_.size() != other.values_.size())
        return false;
    for (size_t at = 0; at < values_.size(); ++at)
        if (values_[at] != other.values_[at])
            return false;
    // Values are compared first; the names then match either by a shared nonzero number or,
    // failing that, by comparing the lists.
    return (names_ != 0 && names_ == other.names_) || names_in_order_ == other.names_in_order_;
}

std::vector<TagTable::Entry> TagTable::entries() const {
    std::vector<Entry> entries;
    entries.reserve(values_.size());
    for (size_t at = 0; at < values_.size(); ++at)
        entries.emplace_back(names_in_order_[at], values_[at]);
    return entries;
}

size_t TagTable::place(std::string_view name) const {
    if (!index_.empty()) {
        const auto found = index_.find(name);
        return found == index_.end() ? size() : found->second;
    }
    const auto found =
        std::find_if(names_in_order_.begin(), names_in_order_.end(),
                     [name](const std::string &held) { return same_name(held, name); });
    // When no name matches, find_if returns the end, whose distance from the start is size().
    return static_cast<size_t>(found - names_in_order_.begin());
}

int64_t TagTable::get(std::string_view name) const {
    const size_t at = place(name);
    return at == size() ? 0 : values_[at];
}

bool TagTable::contains(std::string_view name) const {
    return place(name) != size();
}

void TagTable::set(const std::string &name, int64_t value) {
    const size_t at = place(name);
    if (at != size()) {
        values_[at] = value;
        return;
    }
    names_in_order_.push_back(name);
    values_.push_back(value);
    names_ = new_names();
    // Adding the 17th tag builds the index: the 16 earlier names are entered, then the new one at
    // its place.
    if (size() > INDEXED_FROM) {
        if (index_.empty())
            for (size_t earlier = 0; earlier + 1 < size(); ++earlier)
                index_.emplace(names_in_order_[earlier], earlier);
        index_.emplace(name, at);
    }
}

void TagTable::add(const std::string &name, int64_t amount) {
    const size_t at = place(name);
    if (at == size())
        set(name, amount);
    else
        add_at(at, amount);
}

void TagTable::add_at(size_t place, int64_t amount) {
    // Only a value changes, so names_ keeps its number and tables sharing it stay comparable by
    // value alone.
    values_[place] = wrapping_add(values_[place], amount);
}

} // namespace zanto
