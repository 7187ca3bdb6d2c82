// The story's named counters. Tags keep the order in which they first appeared, because the
// save file and the author's tools list them that way; a name never seen reads as 0. A story
// has a handful of tags and every connection carries a small table of changes that the engine
// copies as the player connects, so small tables are searched in place and only a large one
// (from a story with very many tags) keeps an index by name. A story state holds a table and
// tools copy states by the million: the values lie apart from the names, and tables that hold
// the same names in the same order, as the copies of one table do until a name is added, copy
// and compare only their values, one block of numbers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zanto {

class TagTable {
public:
    using Entry = std::pair<std::string, int64_t>;

    TagTable() = default;
    // Copies leave a small table's (empty) index alone: the engine copies connections, and their
    // tables of changes, every time the player connects.
    TagTable(const TagTable &other)
        : names_in_order_(other.names_in_order_), values_(other.values_), names_(other.names_) {
        if (!other.index_.empty())
            index_ = other.index_;
    }
    // A copy of a table with the same names, as the copies of a story's table mostly are,
    // copies a handful of values in place: a loop of plain copies, in the caller, beats calls.
    TagTable &operator=(const TagTable &other) {
        if (names_ == 0 || names_ != other.names_)
            return assign_names_and_values(other);
        const int64_t *source = other.values_.data();
        int64_t *target = values_.data();
        for (size_t at = 0, size = other.values_.size(); at < size; ++at)
            target[at] = source[at];
        return *this;
    }
    TagTable(TagTable &&other) noexcept;
    TagTable &operator=(TagTable &&other) noexcept;

    // The value of a tag, 0 when the table does not hold it.
    int64_t get(std::string_view name) const;
    // Sets a tag, appending it at the end when it is new.
    void set(const std::string &name, int64_t value);
    // Adds an amount to a tag (wrapping in two's complement), creating it at the end if new.
    void add(const std::string &name, int64_t amount);
    // Whether the table holds the tag at all.
    bool contains(std::string_view name) const;

    // Tags by their place in table order, for callers that looked the place up once: the place
    // of a tag, size() when the table does not hold it, and its value there.
    size_t place_of(std::string_view name) const { return place(name); }
    int64_t value_at(size_t place) const { return values_[place]; }
    void set_at(size_t place, int64_t value) { values_[place] = value; }
    void add_at(size_t place, int64_t amount);
    // The list of names the table holds, as a number: tables with the same number hold the same
    // names in the same order, so places looked up in one hold in the other. 0 for no names.
    uint64_t names() const { return names_; }
    // The tags in table order, as pairs of name and value made for the caller.
    std::vector<Entry> entries() const;
    // The names in table order, and the values at the same places.
    const std::vector<std::string> &names_in_order() const { return names_in_order_; }
    const std::vector<int64_t> &values() const { return values_; }
    bool empty() const { return values_.empty(); }
    size_t size() const { return values_.size(); }

    bool operator==(const TagTable &other) const;

private:
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view name) const {
            return std::hash<std::string_view>{}(name);
        }
    };

    // Tables with more tags than this keep index_.
    static constexpr size_t INDEXED_FROM = 16;

    // The place of a tag in the table, or size() when the table does not hold it.
    size_t place(std::string_view name) const;

    TagTable &assign_names_and_values(const TagTable &other);
    // A number for a new list of names, never handed out before.
    static uint64_t new_names();

    std::vector<std::string> names_in_order_; // tags in order of first appearance
    std::vector<int64_t> values_;             // by place, beside the names
    // The list of names in names_in_order_: tables with the same number hold the same names in
    // the same order. 0 for a table without names; a table that gains a name takes a new number.
    uint64_t names_ = 0;
    std::unordered_map<std::string, size_t, NameHash, std::equal_to<>>
        index_; // tag name to its place, once the table is large
};

} // namespace zanto
