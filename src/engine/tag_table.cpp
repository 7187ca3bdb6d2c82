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
    if (size >= 8) {
        for (size_t at = 0; at + 8 < size; at += 8)
            if (load<uint64_t>(a.data() + at) != load<uint64_t>(b.data() + at))
                return false;
        return load<uint64_t>(a.data() + size - 8) == load<uint64_t>(b.data() + size - 8);
    }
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
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

TagTable &TagTable::operator=(const TagTable &other) {
    if (names_ != 0 && names_ == other.names_) {
        for (size_t at = 0; at < entries_.size(); ++at)
            entries_[at].second = other.entries_[at].second;
        return *this;
    }
    entries_ = other.entries_;
    names_ = other.names_;
    if (!other.index_.empty())
        index_ = other.index_;
    else if (!index_.empty())
        index_.clear();
    return *this;
}

TagTable::TagTable(TagTable &&other) noexcept
    : entries_(std::move(other.entries_)), names_(std::exchange(other.names_, 0)),
      index_(std::move(other.index_)) {
    other.entries_.clear();
    other.index_.clear();
}

TagTable &TagTable::operator=(TagTable &&other) noexcept {
    entries_ = std::move(other.entries_);
    index_ = std::move(other.index_);
    names_ = std::exchange(other.names_, 0);
    other.entries_.clear();
    other.index_.clear();
    return *this;
}

bool TagTable::operator==(const TagTable &other) const {
    if (names_ != 0 && names_ == other.names_)
        return std::equal(entries_.begin(), entries_.end(), other.entries_.begin(),
                          [](const Entry &a, const Entry &b) { return a.second == b.second; });
    return entries_ == other.entries_;
}

size_t TagTable::place(std::string_view name) const {
    if (!index_.empty()) {
        const auto found = index_.find(name);
        return found == index_.end() ? entries_.size() : found->second;
    }
    const auto found = std::find_if(entries_.begin(), entries_.end(), [name](const Entry &entry) {
        return same_name(entry.first, name);
    });
    return static_cast<size_t>(found - entries_.begin());
}

int64_t TagTable::get(std::string_view name) const {
    const size_t at = place(name);
    return at == entries_.size() ? 0 : entries_[at].second;
}

bool TagTable::contains(std::string_view name) const {
    return place(name) != entries_.size();
}

void TagTable::set(const std::string &name, int64_t value) {
    const size_t at = place(name);
    if (at != entries_.size()) {
        entries_[at].second = value;
        return;
    }
    entries_.emplace_back(name, value);
    names_ = new_names();
    if (entries_.size() > INDEXED_FROM) {
        if (index_.empty())
            for (size_t earlier = 0; earlier + 1 < entries_.size(); ++earlier)
                index_.emplace(entries_[earlier].first, earlier);
        index_.emplace(name, at);
    }
}

void TagTable::add(const std::string &name, int64_t amount) {
    const size_t at = place(name);
    if (at == entries_.size())
        set(name, amount);
    else
        add_at(at, amount);
}

void TagTable::add_at(size_t place, int64_t amount) {
    entries_[place].second = wrapping_add(entries_[place].second, amount);
}

} // namespace zanto
