// Where a value lies in a JSON file, so that every message about a story file can send its
// author to the line and column of the fault. A value is named by its path from the top level
// (signals[3].connections[1].comparisons[0].origin); the places of paths are found by reading
// the text again, only when a message or the story checker needs them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zanto {

// The way from the top level of a JSON document to one of its values: member names and array
// indexes.
class JsonPath {
public:
    // A member's name, or an entry's index.
    struct Step {
        std::string key;
        std::optional<size_t> index; // present for an entry

        Step(std::string member) : key(std::move(member)) {}
        Step(size_t entry) : index(entry) {}
        auto operator<=>(const Step &) const = default;
    };

    JsonPath() = default;
    // The path of a member of the top level.
    JsonPath(const char *key) : steps_{std::string(key)} {}
    JsonPath(std::string key) : steps_{std::move(key)} {}

    // The path of a member, or of an entry, of the value this path names.
    JsonPath member(std::string key) const;
    JsonPath entry(size_t index) const;
    // This path followed by another.
    JsonPath joined(const JsonPath &below) const;
    // Goes one step deeper, or back one step.
    void push(Step step) { steps_.push_back(std::move(step)); }
    void pop() { steps_.pop_back(); }

    // As messages give it: signals[3].connections[1].origin; a member whose name is not a
    // plain word is written as ["its name"], and a long path is cut short with "...".
    std::string text() const;
    const std::vector<Step> &steps() const { return steps_; }
    bool empty() const { return steps_.empty(); }

    bool operator==(const JsonPath &) const = default;
    bool operator<(const JsonPath &other) const { return steps_ < other.steps_; }

private:
    // This path, then the steps below, then the last step when there is one.
    JsonPath joined(std::span<const Step> below, std::optional<Step> last) const;

    std::vector<Step> steps_;
};

// A line and a column of a text, both counted from 1; columns count characters, not bytes.
struct TextPlace {
    size_t line = 1;
    size_t column = 1;

    bool operator==(const TextPlace &) const = default;
};

// The line and column of a byte offset of a text.
TextPlace place_of_offset(std::string_view text, size_t offset);

// The places of every value of a JSON text, read once, for a reader that asks about many. Each
// value is numbered in the order of the text, and each container's members and entries lie
// together in one array, an object's sorted by name: a story of thousands of signals is indexed
// in a few arrays, without a path or an allocation per value.
class JsonPlaces {
public:
    JsonPlaces() = default;
    // Every value of the text; with a path, only the values along it (the top level and the
    // value at each of its steps), for one message that needs no more.
    explicit JsonPlaces(std::string_view text, const JsonPath *along = nullptr);

    // Where the value at path begins (for a member, where its name begins; for a member given
    // twice, its last); nothing when the text does not hold it, or not before a fault of its
    // JSON.
    std::optional<TextPlace> at(const JsonPath &path) const;

    // The number of an entry that was not recorded, of an array along the path read.
    static constexpr size_t NOT_RECORDED = SIZE_MAX;

    // A value's place and, for a container, where its members or entries lie in children_.
    struct Value {
        TextPlace place;
        bool array = false;
        size_t first_child = 0;
        size_t children = 0;
    };
    // A member or an entry: its value's number and, for a member, where its name lies in names_.
    struct Child {
        size_t value;
        size_t name_at = 0;
        size_t name_length = 0;

        std::string_view name(std::string_view names) const {
            return names.substr(name_at, name_length);
        }
    };

private:
    std::optional<size_t> child(const Value &container, const JsonPath::Step &step) const;

    std::vector<Value> values_;   // the top level first
    std::vector<Child> children_; // each container's together; an object's sorted by name
    std::string names_;           // the members' names, one after another
};

} // namespace zanto
