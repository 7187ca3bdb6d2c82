// The story's rules and tag changes with every tag name replaced by a number, worked out once
// when an engine is built: the engine tests rules and adds changes on every move, and looking
// tags up by number instead of by name makes those moves cheap. Only the content's own signals
// and connections are numbered; the engine reads any other record by name.
#pragma once

#include "engine/content.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zanto {

// The index of an element of a vector, or nothing when the element lives elsewhere.
template <typename Item>
std::optional<size_t> index_in(const std::vector<Item> &items, const Item &item) {
    const std::less<const Item *> before;
    if (before(&item, items.data()) || !before(&item, items.data() + items.size()))
        return std::nullopt;
    return static_cast<size_t>(&item - items.data());
}

// A Comparison whose tags are numbered.
struct NumberedRule {
    static constexpr uint32_t NO_TAG = UINT32_MAX;

    uint32_t origin = NO_TAG; // NO_TAG: the rule passes
    uint32_t target = NO_TAG; // NO_TAG: compare with `value`
    int64_t operation = 0;
    int64_t value = 0;
};

// One entry of a table of tag changes, its tag numbered.
struct NumberedChange {
    uint32_t tag = 0;
    int64_t amount = 0;
};

// The rules and tag changes of one signal or connection.
struct NumberedItem {
    std::vector<NumberedRule> rules;
    std::vector<NumberedChange> changes;
};

class NumberedRules {
public:
    explicit NumberedRules(const GameData &data);

    // Every tag name that the initial tags, the rules or the tag changes mention, by number.
    const std::vector<std::string> &tag_names() const { return tag_names_; }
    // The numbered form of the content's signal at an index.
    const NumberedItem &signal_at(size_t index) const { return signals_[index]; }
    // The numbered form of a signal, or nothing when it is not one of the content's.
    const NumberedItem *signal(const Signal &signal) const;
    // The numbered forms of a signal's connections, in stored order, or nothing when the signal
    // is not one of the content's.
    const std::vector<NumberedItem> *connections(const Signal &signal) const;
    // The numbered form of a connection by the indexes of its signal and of it.
    const NumberedItem &connection_at(size_t signal, size_t index) const {
        return connections_[signal][index];
    }

private:
    uint32_t number(const std::string &name);
    NumberedItem numbered(const std::vector<Comparison> &rules, const TagTable &changes);

    const GameData *data_;
    std::vector<std::string> tag_names_;
    std::unordered_map<std::string, uint32_t> tag_numbers_;
    std::vector<NumberedItem> signals_;                  // by signal index
    std::vector<std::vector<NumberedItem>> connections_; // by signal index, then connection index
};

} // namespace zanto
