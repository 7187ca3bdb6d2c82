/*
 * Turns each tag name into a number the first time the initial tags, a rule or a tag change
 * mentions it, and stores the numbered rules and changes of every signal and of each of its
 * connections. The constructor numbers everything once, and the lookups afterwards only read.
 * signal and connections find a signal by its address in data_->signals, so data_ must outlive
 * this object.
 */
#include "engine/numbered_rules.h"

namespace zanto {

NumberedRules::NumberedRules(const GameData &data) : data_(&data) {
    // The initial tags are numbered first, so they take the lowest numbers.
    for (const auto &entry : data.initial_tags.entries())
        number(entry.first);
    for (const Signal &signal : data.signals) {
        signals_.push_back(numbered(signal.comparisons, signal.tag_changes));
        // Each signal gets a list, even an empty one, so that connections_ keeps the same indexes
        // as signals_.
        std::vector<NumberedItem> &connections = connections_.emplace_back();
        for (const Connection &connection : signal.connections)
            connections.push_back(numbered(connection.comparisons, connection.tag_changes));
    }
}

uint32_t NumberedRules::number(const std::string &name) {
    // A new name takes the next free number, tag_names_.size(), so the third distinct name gets 2.
    // A name seen before keeps its first number.
    const auto [entry, added] =
        tag_numbers_.try_emplace(name, static_cast<uint32_t>(tag_names_.size()));
    if (added)
        tag_names_.push_back(name);
    return entry->second;
}

NumberedItem NumberedRules::numbered(const std::vector<Comparison> &rules,
                                     const TagTable &changes) {
    NumberedItem item;
    for (const Comparison &rule : rules) {
        // A rule without an origin passes whatever its other fields say.
        if (rule.origin.empty())
            continue;
        // An empty target tag becomes NO_TAG, so the rule compares with target_value.
        item.rules.push_back(
            NumberedRule{number(rule.origin),
                         rule.target_tag.empty() ? NumberedRule::NO_TAG : number(rule.target_tag),
                         rule.operation, rule.target_value});
    }
    for (const auto &[name, amount] : changes.entries())
        item.changes.push_back(NumberedChange{number(name), amount});
    return item;
}

const NumberedItem *NumberedRules::signal(const Signal &signal) const {
    // index_in compares addresses, so a copy of a content signal gets nullptr.
    const std::optional<size_t> index = index_in(data_->signals, signal);
    return index ? &signals_[*index] : nullptr;
}

const std::vector<NumberedItem> *NumberedRules::connections(const Signal &signal) const {
    const std::optional<size_t> index = index_in(data_->signals, signal);
    return index ? &connections_[*index] : nullptr;
}

} // namespace zanto
