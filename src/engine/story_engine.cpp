#include "engine/story_engine.h"

#include <algorithm>

namespace zanto {

StoryEngine::StoryEngine(const GameData &data) : data(data) {
    reset();
}

void StoryEngine::reset() {
    mask = data.initial_mask;
    tags = data.initial_tags;
    consumed.clear();
    active.clear();
    notes.clear();
    achievements.clear();
    act_index = 0;
    game_over = false;
    queued_hijack = nullptr;
    last_connection.reset();
    refresh();
}

bool StoryEngine::compare(const std::vector<Comparison> &rules) const {
    return std::all_of(rules.begin(), rules.end(), [this](const Comparison &rule) {
        if (rule.origin.empty())
            return true;
        const int64_t a = tags.get(rule.origin);
        const int64_t b = rule.target_tag.empty() ? rule.target_value : tags.get(rule.target_tag);
        return apply_operation(rule.operation, a, b);
    });
}

bool StoryEngine::is_signal_available(const Signal &signal) const {
    return has_mask_bits(signal) && compare(signal.comparisons);
}

bool StoryEngine::has_mask_bits(const Signal &signal) const {
    return (signal.asa_mask & mask) == signal.asa_mask;
}

bool StoryEngine::is_active(int64_t path_id) const {
    return std::any_of(active.begin(), active.end(),
                       [path_id](const Signal *signal) { return signal->path_id == path_id; });
}

void StoryEngine::refresh() {
    _advance_act();
    if (game_over || queued_hijack != nullptr)
        return;
    // Small path ids that are used up or on the field, as bits: most signals are passed over
    // with one test.
    uint64_t taken = consumed.small_bits();
    for (const Signal *signal : active)
        taken |= small_path_bit(signal->path_id);
    for (const Signal &signal : data.signals) {
        // is_signal_available, with the cheapest tests first: most signals still wait for mask
        // bits or are used up, and the rules are read last.
        if (!has_mask_bits(signal) || is_taken(signal.path_id, taken) ||
            !compare(signal.comparisons))
            continue;
        if (signal.hijack) {
            queued_hijack = &signal;
            return;
        }
        if (active.size() < ACTIVE_LIMIT) {
            active.push_back(&signal);
            taken |= small_path_bit(signal.path_id);
        }
    }
}

uint64_t StoryEngine::small_path_bit(int64_t path_id) {
    return PathSet::is_small(path_id) ? uint64_t{1} << path_id : 0;
}

bool StoryEngine::is_taken(int64_t path_id, uint64_t taken) const {
    if (PathSet::is_small(path_id))
        return (taken >> path_id) & 1;
    return consumed.count(path_id) != 0 || is_active(path_id);
}

void StoryEngine::_advance_act() {
    if (act_index < 0 || static_cast<size_t>(act_index) >= data.act_tags.size())
        return;
    const int64_t threshold = data.act_tags[static_cast<size_t>(act_index)];
    if ((mask & threshold) != threshold)
        return;
    ++act_index;
    if (static_cast<size_t>(act_index) >= data.act_tags.size()) {
        game_over = true;
        active.clear();
        return;
    }
    std::vector<const Signal *> survivors;
    for (const Signal *signal : active) {
        if (signal->id == ACT_SURVIVOR_ID)
            survivors.push_back(signal);
        else
            consumed.insert(signal->path_id);
    }
    active = std::move(survivors);
}

void StoryEngine::_consume(const Signal &signal) {
    const int64_t path_id = signal.path_id;
    consumed.insert(path_id);
    std::erase_if(active, [path_id](const Signal *other) { return other->path_id == path_id; });
    if (queued_hijack != nullptr && queued_hijack->path_id == path_id)
        queued_hijack = nullptr;
    refresh();
}

} // namespace zanto
