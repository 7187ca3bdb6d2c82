/*
 * Turns story data and a check run's exploration into what the maps show: the set of signals in
 * view, and conditions, masks, marks and titles in words. signals_in_view grows a neighbourhood
 * from one path by repeated neighbours() steps over the exploration's routes, then filters it by
 * act. The word helpers share joined() to write lists as "a, b and c".
 */
#include "story_map.h"

#include <algorithm>

namespace zanto::story {
namespace {

// What a rule's operation says between its two sides.
const char *operation_words(int64_t operation) {
    // Knows operation codes 0 to 5; any other code gives null, which rule_words writes as "never
    // (...)".
    switch (operation) {
    case 0:
        return "is";
    case 1:
        return "is at least";
    case 2:
        return "is more than";
    case 3:
        return "is at most";
    case 4:
        return "is less than";
    case 5:
        return "is not";
    default:
        return nullptr;
    }
}

std::string rule_words(const Comparison &rule) {
    const char *operation = operation_words(rule.operation);
    // Example: operation 9 on origin trust gives "never (operation 9 of trust)".
    if (operation == nullptr)
        return "never (operation " + std::to_string(rule.operation) + " of " + rule.origin + ")";
    // The right side is another tag when one is named, otherwise the number: trust, operation 1,
    // value 2 gives "trust is at least 2".
    const std::string right =
        rule.target_tag.empty() ? std::to_string(rule.target_value) : rule.target_tag;
    return rule.origin + " " + operation + " " + right;
}

std::string joined(const std::vector<std::string> &parts, const std::string &last_joint) {
    std::string text;
    for (size_t at = 0; at < parts.size(); ++at) {
        // Only the last joint differs: ["1", "2", "5"] with " and " gives "1, 2 and 5"; a single
        // part is returned alone.
        if (at > 0)
            text += at + 1 == parts.size() ? last_joint : ", ";
        text += parts[at];
    }
    return text;
}

// The neighbours of the signals in `from` one route away, either way.
std::set<uint32_t> neighbours(const Exploration &exploration, const std::set<uint32_t> &from) {
    // The result starts as `from`, so each step can only grow the set.
    std::set<uint32_t> found = from;
    for (const Route &route : exploration.routes) {
        if (route.target == NONE)
            continue;
        if (from.count(route.signal) != 0)
            found.insert(route.target);
        if (from.count(route.target) != 0)
            found.insert(route.signal);
    }
    return found;
}

} // namespace

std::set<uint32_t> signals_in_view(const StoryIndex &index, const Exploration &exploration,
                                   const MapView &view) {
    const GameData &data = index.data();
    std::set<uint32_t> shown;
    for (uint32_t number = 0; number < data.signals.size(); ++number)
        if (!view.around || data.signals[number].path_id == *view.around)
            shown.insert(number);
    if (view.around) {
        if (shown.empty())
            throw ContentError("no signal has the path id " + std::to_string(*view.around));
        // Each step widens the set by one route: depth 0 keeps only the path's own signals.
        for (unsigned step = 0; step < view.depth; ++step)
            shown = neighbours(exploration, shown);
    }
    // The act filter runs after the growth, so signals of other acts can carry the neighbourhood
    // along before they are dropped.
    if (view.act)
        std::erase_if(shown,
                      [&](uint32_t number) { return exploration.first_act[number] != *view.act; });
    return shown;
}

std::string mask_words(int64_t mask) {
    std::vector<std::string> bits;
    for (unsigned bit = 0; bit < 64; ++bit)
        if ((static_cast<uint64_t>(mask) >> bit) & 1)
            bits.push_back(std::to_string(bit));
    // A zero mask gives empty text.
    if (bits.empty())
        return "";
    return (bits.size() == 1 ? "bit " : "bits ") + joined(bits, " and ");
}

std::string condition_words(const std::vector<Comparison> &rules, int64_t required_mask) {
    std::vector<std::string> parts;
    for (const Comparison &rule : rules)
        if (!rule.origin.empty())
            parts.push_back(rule_words(rule));
    if (required_mask != 0)
        parts.push_back("mask " + mask_words(required_mask));
    return joined(parts, " and ");
}

std::string signal_mark(const Exploration &exploration, uint32_t signal, bool hijack) {
    // Blocked is tested first, so a blocked signal gets that mark whether or not it is active.
    if (exploration.blocked.count(signal) != 0)
        return "BLOCKED: lists connections but none is eligible";
    if (!exploration.signal_active[signal])
        return hijack ? "never plays" : "never on the field";
    return "";
}

std::string signal_title(const Signal &signal) {
    const std::string caller =
        signal.user_name && !signal.user_name->empty() ? *signal.user_name : "unknown caller";
    std::string title = caller + " (" + std::to_string(signal.path_id) + ")";
    if (signal.name && !signal.name->empty())
        title += " " + *signal.name;
    return title;
}

} // namespace zanto::story
