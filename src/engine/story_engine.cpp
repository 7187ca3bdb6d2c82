/*
 * Runs one story over shared content. Construction and reset number the content, rebuild the gates
 * and start a fresh state. refresh passes at most one act, then fills the field from gates_.
 * _consume uses up a path and refreshes. Numbered rules read tags through tag_places_, which
 * caches each numbered tag's place in the state's table and is worked out again when the table's
 * names value changes.
 */
#include "engine/story_engine.h"

#include <algorithm>
#include <bit>

namespace zanto {

StoryEngine::StoryEngine(const GameData &data) : data(data), numbered_(data) {
    // reset numbers the content again, after the initializer has already done so, and makes the
    // first refresh.
    reset();
}

void StoryEngine::reset() {
    // The content may have been read again since the copies were made and its rules numbered,
    // and a connection of the new content may lie where an old one did.
    number_content();
    stored_copies_.clear();
    for (const Signal &signal : data.signals)
        stored_copies_.emplace_back(signal.connections.size());
    state_ = StoryState::beginning(data);
    refresh();
}

void StoryEngine::number_content() {
    numbered_ = NumberedRules(data);
    tag_places_names_ = UINT64_MAX;
    // The gates come after numbered_ because their rule pointers point into it.
    gates_ = SignalGates(data.signals, numbered_);
}

SaveRecord StoryEngine::to_save() const {
    return state_.to_save();
}

void StoryEngine::load_save(const SaveRecord &payload) {
    state_ = StoryState::from_save(payload, data);
    refresh();
}

bool StoryEngine::compare(const std::vector<Comparison> &rules) const {
    return std::all_of(rules.begin(), rules.end(), [this](const Comparison &rule) {
        if (rule.origin.empty())
            return true;
        const int64_t a = state_.tags.get(rule.origin);
        // An empty target tag means the rule compares against its literal value.
        const int64_t b =
            rule.target_tag.empty() ? rule.target_value : state_.tags.get(rule.target_tag);
        return apply_operation(rule.operation, a, b);
    });
}

void StoryEngine::find_tag_places() const {
    const std::vector<std::string> &names = numbered_.tag_names();
    tag_places_.resize(names.size());
    for (size_t tag = 0; tag < names.size(); ++tag)
        tag_places_[tag] = state_.tags.place_of(names[tag]);
    tag_places_names_ = state_.tags.names();
}

bool StoryEngine::passes(const NumberedRule *first, const NumberedRule *last) const {
    if (first == last)
        return true;
    const size_t *places = tag_places().data();
    const TagTable &tags = state_.tags;
    auto value = [places, &tags](uint32_t tag) {
        const size_t place = places[tag];
        // A place equal to the table's size marks a tag the table does not hold, which reads as 0.
        return place == tags.size() ? 0 : tags.value_at(place);
    };
    for (const NumberedRule *rule = first; rule != last; ++rule) {
        const int64_t b = rule->target == NumberedRule::NO_TAG ? rule->value : value(rule->target);
        if (!apply_operation(rule->operation, value(rule->origin), b))
            return false;
    }
    return true;
}

bool StoryEngine::passes_rules(const Signal &signal) const {
    const NumberedItem *numbered = numbered_.signal(signal);
    // Signals without a numbered form fall back to comparing by tag name.
    return numbered ? passes(numbered->rules) : compare(signal.comparisons);
}

bool StoryEngine::is_signal_available(const Signal &signal) const {
    return has_mask_bits(signal) && passes_rules(signal);
}

bool StoryEngine::has_mask_bits(const Signal &signal) const {
    // All the signal's bits must be set: 0b101 passes under mask 0b111 but fails under 0b011.
    return (signal.asa_mask & state_.mask) == signal.asa_mask;
}

bool StoryEngine::is_active(int64_t path_id) const {
    return std::any_of(state_.active.begin(), state_.active.end(),
                       [path_id](const Signal *signal) { return signal->path_id == path_id; });
}

void StoryEngine::refresh() {
    _advance_act();
    // While the story is over or a hijack waits, no signal comes on.
    if (state_.game_over || state_.queued_hijack != nullptr)
        return;
    // Small path ids that are used up or on the field, as bits: with the mask, they close the
    // gates of most signals at once.
    uint64_t taken = state_.consumed.small_bits();
    // Active small paths count as taken, so a second signal on a path already on the field stays
    // closed.
    for (const Signal *signal : state_.active)
        taken |= small_path_bit(signal->path_id);
    std::vector<uint64_t> &open = gates_.open(static_cast<uint64_t>(state_.mask), taken);
    // Signals that come on take their path, which closes the gates of the signals after them
    // on it: the open words are read again after each one.
    for (size_t word = 0; word < open.size(); ++word)
        while (open[word] != 0) {
            const size_t index = word * 64 + static_cast<size_t>(std::countr_zero(open[word]));
            // Clearing the bit first keeps it from being read again.
            open[word] &= open[word] - 1;
            // is_signal_available, with the cheapest tests first: a large path id is looked up
            // and the rules are read last.
            const Signal &signal = data.signals[index];
            // Gates settle small paths only. A large one is looked up here, and is_active reads
            // the live field, so a second signal on the same large path is refused.
            if ((!PathSet::is_small(signal.path_id) && is_taken(signal.path_id, taken)) ||
                !passes(gates_.rules_begin(index), gates_.rules_end(index)))
                continue;
            if (signal.hijack) {
                state_.queued_hijack = &signal;
                // Stops at the first passing hijack, leaving the rest of the open bits unread.
                return;
            }
            // With the field full, a passing normal signal is skipped, but a later hijack can
            // still be queued.
            if (state_.active.size() < ACTIVE_LIMIT) {
                state_.active.push_back(&signal);
                gates_.close_path(signal.path_id);
            }
        }
}

uint64_t StoryEngine::small_path_bit(int64_t path_id) {
    return PathSet::is_small(path_id) ? uint64_t{1} << path_id : 0;
}

bool StoryEngine::is_taken(int64_t path_id, uint64_t taken) const {
    if (PathSet::is_small(path_id))
        return (taken >> path_id) & 1;
    return state_.consumed.count(path_id) != 0 || is_active(path_id);
}

void StoryEngine::_advance_act() {
    // No act lies at or past the last index, so a finished story stays as it is.
    if (state_.act_index < 0 || static_cast<size_t>(state_.act_index) >= data.act_tags.size())
        return;
    const int64_t threshold = data.act_tags[static_cast<size_t>(state_.act_index)];
    // All bits of the act's tag must be set: tag 0b110 passes under mask 0b111.
    if ((state_.mask & threshold) != threshold)
        return;
    ++state_.act_index;
    if (static_cast<size_t>(state_.act_index) >= data.act_tags.size()) {
        state_.game_over = true;
        state_.active.clear();
        return;
    }
    std::vector<const Signal *> survivors;
    for (const Signal *signal : state_.active) {
        // Only signals with ACT_SURVIVOR_ID stay; every other path on the field is used up, so it
        // is never offered again.
        if (signal->id == ACT_SURVIVOR_ID)
            survivors.push_back(signal);
        else
            state_.consumed.insert(signal->path_id);
    }
    state_.active = std::move(survivors);
}

void StoryEngine::_consume(const Signal &signal) {
    const int64_t path_id = signal.path_id;
    state_.consumed.insert(path_id);
    // Takes off every active signal on the path, not just this one.
    std::erase_if(state_.active,
                  [path_id](const Signal *other) { return other->path_id == path_id; });
    if (state_.queued_hijack != nullptr && state_.queued_hijack->path_id == path_id)
        state_.queued_hijack = nullptr;
    // The refresh can pass an act or fill the freed slot.
    refresh();
}

} // namespace zanto
