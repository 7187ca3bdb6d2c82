#include "story_state.h"

#include <algorithm>
#include <bit>
#include <stdexcept>

namespace zanto::story {
namespace {

// A value with the lowest `width` bits set.
uint64_t ones(unsigned width) {
    return width == 64 ? ~uint64_t{0} : (uint64_t{1} << width) - 1;
}

unsigned bits_for(uint64_t largest) {
    return static_cast<unsigned>(std::bit_width(largest));
}

// Signed values are kept with the sign in the lowest bit, so small magnitudes need few bits.
uint64_t zigzag(int64_t value) {
    return (static_cast<uint64_t>(value) << 1) ^ static_cast<uint64_t>(value >> 63);
}
int64_t unzigzag(uint64_t value) {
    return static_cast<int64_t>(value >> 1) ^ -static_cast<int64_t>(value & 1);
}

// Path ids below this are looked up in a table rather than a hash map.
constexpr int64_t SMALL_PATH_IDS = 4096;

// Puts a value into its place among the first `count` values of a sorted list, which has room
// for one more: the signals on offer are a handful, and sorting them in place costs less than
// a call to std::sort.
void insert_in_order(uint32_t *sorted, size_t count, uint32_t value) {
    for (; count > 0 && sorted[count - 1] > value; --count)
        sorted[count] = sorted[count - 1];
    sorted[count] = value;
}

size_t words_for(size_t bits) {
    return (bits + 63) / 64;
}

uint64_t magnitude(int64_t value) {
    return value < 0 ? uint64_t{0} - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
}

} // namespace

BitRuns::BitRuns(uint64_t settable) : settable_(settable) {
    for (uint64_t bits = settable; bits != 0;) {
        const auto shift = static_cast<unsigned>(std::countr_zero(bits));
        const auto width = static_cast<unsigned>(std::countr_one(bits >> shift));
        runs_.push_back(Run{shift, count_, ones(width)});
        count_ += width;
        bits = width + shift == 64 ? 0 : bits & ~((uint64_t{1} << (shift + width)) - 1);
    }
    if (runs_.size() > MOST_RUNS)
        build_tables();
}

void BitRuns::build_tables() {
    for (unsigned shift = 0; shift < 64; shift += 8)
        if (((settable_ >> shift) & 0xFF) != 0)
            add_table(squeeze_tables_, shift, true);
    for (unsigned shift = 0; shift < count_; shift += 8)
        add_table(spread_tables_, shift, false);
}

void BitRuns::add_table(std::vector<ByteTable> &tables, unsigned shift, bool squeezing) {
    tables.push_back(ByteTable{shift, tables_.size()});
    for (uint64_t byte = 0; byte < 256; ++byte) {
        const uint64_t word = byte << shift;
        tables_.push_back(squeezing ? by_runs<&Run::shift, &Run::at>(word)
                                    : by_runs<&Run::at, &Run::shift>(word));
    }
}

StoryIndex::StoryIndex(const GameData &data) : data_(data) {
    if (data.signals.size() > MAX_SIGNALS)
        throw std::length_error("the checker takes at most " + std::to_string(MAX_SIGNALS) +
                                " signals");
    // Paths are numbered in ascending id order, the order in which the engine lists them.
    for (const Signal &signal : data.signals)
        path_ids_.push_back(signal.path_id);
    std::sort(path_ids_.begin(), path_ids_.end());
    path_ids_.erase(std::unique(path_ids_.begin(), path_ids_.end()), path_ids_.end());
    for (uint32_t number = 0; number < path_ids_.size(); ++number)
        path_numbers_.emplace(path_ids_[number], number);
    for (const auto &[path_id, number] : path_numbers_)
        if (path_id >= 0 && path_id < SMALL_PATH_IDS) {
            if (small_paths_.size() <= static_cast<size_t>(path_id))
                small_paths_.resize(static_cast<size_t>(path_id) + 1, NONE);
            small_paths_[static_cast<size_t>(path_id)] = number;
        }
    number_tags();
    number_rewards();
    number_connections();
    int64_t settable = data.initial_mask;
    for (const Signal &signal : data.signals) {
        settable |= signal.generated_mask;
        for (const Connection &connection : signal.connections)
            settable |= connection.mask;
    }
    mask_bits_ = BitRuns(static_cast<uint64_t>(settable));
    if (!path_ids_.empty() && path_ids_.front() >= 0 && path_ids_.back() < PathSet::BIT_IDS) {
        std::vector<uint64_t> id_words(static_cast<size_t>(path_ids_.back()) / 64 + 1, 0);
        for (const int64_t path_id : path_ids_)
            id_words[static_cast<size_t>(path_id) / 64] |= uint64_t{1} << (path_id % 64);
        for (const uint64_t word : id_words)
            path_words_.push_back(PathWord{BitRuns(word), {}, {}});
    }
    lay_out_key();
}

void StoryIndex::number_tags() {
    auto add = [this](const std::string &name) {
        if (!name.empty() && tag_numbers_.emplace(name, tag_names_.size()).second)
            tag_names_.push_back(name);
    };
    auto add_changes = [&add](const TagTable &changes) {
        for (const auto &entry : changes.entries())
            add(entry.first);
    };
    for (const auto &entry : data_.initial_tags.entries())
        add(entry.first);
    for (const Signal &signal : data_.signals) {
        add_changes(signal.tag_changes);
        for (const Connection &connection : signal.connections)
            add_changes(connection.tag_changes);
    }
}

void StoryIndex::number_rewards() {
    auto add_note = [this](const std::string &key) {
        if (!key.empty() && note_numbers_.emplace(key, note_keys_.size()).second)
            note_keys_.push_back(key);
    };
    auto add_achievement = [this](int64_t number) {
        if (achievement_index_.emplace(number, achievement_numbers_.size()).second)
            achievement_numbers_.push_back(number);
    };
    for (const auto &note : data_.notes)
        add_note(note.first);
    for (size_t number = 0; number < data_.achievement_names.size(); ++number)
        add_achievement(static_cast<int64_t>(number));
    for (const Signal &signal : data_.signals) {
        // A normal signal's own rewards are never recorded; a hijack's are, as it starts.
        if (signal.hijack) {
            add_note(signal.note);
            std::for_each(signal.achievements.begin(), signal.achievements.end(), add_achievement);
        }
        for (const Connection &connection : signal.connections) {
            add_note(connection.note);
            std::for_each(connection.achievements.begin(), connection.achievements.end(),
                          add_achievement);
        }
    }
}

void StoryIndex::number_connections() {
    for (uint32_t signal = 0; signal < data_.signals.size(); ++signal) {
        first_connection_.push_back(static_cast<uint32_t>(connection_signal_.size()));
        if (data_.signals[signal].connections.size() > MAX_CONNECTIONS_PER_SIGNAL)
            throw std::length_error("the checker takes at most " +
                                    std::to_string(MAX_CONNECTIONS_PER_SIGNAL) +
                                    " connections per signal");
        for (const Connection &connection : data_.signals[signal].connections) {
            connection_signal_.push_back(signal);
            uint32_t klass = NONE;
            if (!connection.tag_changes.empty()) {
                const auto same =
                    std::find_if(class_representatives_.begin(), class_representatives_.end(),
                                 [&](const Connection &other) {
                                     return other.tag_changes == connection.tag_changes;
                                 });
                klass = static_cast<uint32_t>(same - class_representatives_.begin());
                if (same == class_representatives_.end())
                    class_representatives_.emplace_back().tag_changes = connection.tag_changes;
            }
            connection_class_.push_back(klass);
        }
    }
}

const Connection &StoryIndex::connection(uint32_t number) const {
    const uint32_t signal = connection_signal_[number];
    return data_.signals[signal].connections[number - first_connection_[signal]];
}

const Connection &StoryIndex::class_representative(uint32_t klass) const {
    return class_representatives_[klass];
}

unsigned StoryIndex::tag_width(uint32_t tag) const {
    const std::string &name = tag_names_[tag];
    // The farthest a tag can move from its start between moves: every signal's own change with
    // its largest connection's once, and the largest connection change once more for each hijack
    // that finishes without a connection. A tag that nothing changes takes no bits at all.
    unsigned __int128 bound = 0;
    uint64_t largest_connection = 0;
    for (const Signal &signal : data_.signals) {
        uint64_t largest_here = 0;
        for (const Connection &connection : signal.connections)
            largest_here = std::max(largest_here, magnitude(connection.tag_changes.get(name)));
        bound += magnitude(signal.tag_changes.get(name)) + largest_here;
        largest_connection = std::max(largest_connection, largest_here);
    }
    for (const Signal &signal : data_.signals)
        if (signal.hijack && signal.connections.empty())
            bound += largest_connection;
    if (bound >= (unsigned __int128)1 << 62)
        return 64;
    if (bound == 0)
        return 0;
    return bits_for(static_cast<uint64_t>(bound) * 2 + 1);
}

void StoryIndex::lay_out_key() {
    size_t at = 0;
    auto field = [&at](unsigned width) {
        const KeyField laid = field_at(at, width);
        at += width;
        return laid;
    };
    mask_field_ = field(mask_bits_.count());
    size_t number_at = 0; // the bit where a word's squeezed ids begin, among the path numbers
    for (PathWord &word : path_words_) {
        word.in_key = field_at(at + number_at, word.ids.count());
        word.in_numbers = field_at(number_at, word.ids.count());
        number_at += word.ids.count();
    }
    for (size_t done = 0; done < path_count(); done += 64)
        consumed_fields_.push_back(
            field(static_cast<unsigned>(std::min<size_t>(64, path_count() - done))));
    act_field_ = field(bits_for(data_.act_tags.size()));
    over_field_ = field(1);
    const unsigned signal_bits = bits_for(data_.signals.size());
    hijack_field_ = field(signal_bits);
    active_bits_ = signal_bits;
    active_field_ = field(signal_bits * static_cast<unsigned>(ACTIVE_LIMIT));
    class_field_ = field(bits_for(class_representatives_.size()));
    lay_out_tags();
    for (TagBlock &block : tag_blocks_)
        block.in_key = field(block.width);
    key_words_ = std::max<size_t>(1, words_for(at));
}

void StoryIndex::lay_out_tags() {
    for (uint32_t tag = 0; tag < tag_names_.size(); ++tag) {
        const unsigned width = tag_width(tag);
        if (tag_blocks_.empty() || tag_blocks_.back().width + width > 64)
            tag_blocks_.push_back(TagBlock{tag, tag, 0, {}});
        TagBlock &block = tag_blocks_.back();
        // A tag without bits reads nothing, wherever it lies, even past a full block.
        const unsigned shift = width == 0 ? 0 : block.width;
        tag_slots_.push_back(TagSlot{data_.initial_tags.get(tag_names_[tag]), ~ones(width), shift});
        block.width += width;
        block.end = tag + 1;
    }
}

NumberedState StoryIndex::blank_state() const {
    NumberedState state;
    state.tags.assign(tag_count(), 0);
    state.consumed.assign(words_for(path_count()), 0);
    state.active.reserve(ACTIVE_LIMIT);
    return state;
}

std::vector<uint32_t> StoryIndex::tag_numbers(const TagTable &tags) const {
    std::vector<uint32_t> numbers;
    for (const std::string &name : tags.names_in_order())
        numbers.push_back(tag_number(name));
    return numbers;
}

// What the key keeps of a story state, and what it leaves out because it changes nothing that
// can happen next:
// - the signals on offer as a set: the order in which they came on the field is never read by
//   the rules (only the game's slots show it);
// - of the last finished connection, only the class of its tag changes: a hijack without
//   connections applies them once more, and nothing else of it is ever read;
// - no notes and no achievements: no rule reads them, so two play-throughs that differ only in
//   what they collected have the same future; what every move collects is gathered story-wide;
// - a tag that is absent and a tag at 0, which read the same;
// - of each tag, only how far it moved from its start: most tags move a few steps from a start
//   that may be large, and a tag that never moves needs no bits.
void StoryIndex::pack(const StoryState &state, const std::vector<uint32_t> *tag_at_place,
                      uint32_t last_connection, uint64_t *key) const {
    std::fill(key, key + key_words_, 0);
    pack_mask(state.mask, key);
    pack_progress(state, last_connection, key);
    if (tag_at_place)
        pack_tags(state.tags.values(), *tag_at_place, key);
    else
        pack_tags_in_number_order(state.tags.values(), key);
}

void StoryIndex::pack_over(const StoryState &state, const StoryState &base,
                           const uint64_t *base_key, uint32_t last_connection,
                           uint64_t *key) const {
    std::fill(key, key + key_words_, 0);
    if (state.mask == base.mask)
        put(key, mask_field_, take(base_key, mask_field_));
    else
        pack_mask(state.mask, key);
    pack_progress(state, last_connection, key);
    pack_tags_over(state.tags.values(), base.tags.values(), base_key, key);
}

void StoryIndex::pack_mask(int64_t mask, uint64_t *key) const {
    const auto bits = static_cast<uint64_t>(mask);
    if ((bits & ~mask_bits_.settable()) != 0)
        throw std::length_error("the story mask holds a bit that no content sets");
    put(key, mask_field_, mask_bits_.squeeze(bits));
}

void StoryIndex::pack_progress(const StoryState &state, uint32_t last_connection,
                               uint64_t *key) const {
    // Every field has its place worked out beforehand, so none waits for the one before it.
    pack_consumed(state.consumed, key);
    put(key, act_field_, static_cast<uint64_t>(state.act_index));
    put(key, over_field_, state.game_over);
    if (state.queued_hijack)
        put(key, hijack_field_, signal_number(state.queued_hijack) + 1);
    if (state.active.size() > ACTIVE_LIMIT)
        throw std::length_error("more signals on offer than the field holds");
    std::array<uint32_t, ACTIVE_LIMIT> on_offer;
    for (size_t slot = 0; slot < state.active.size(); ++slot)
        insert_in_order(on_offer.data(), slot, signal_number(state.active[slot]) + 1);
    uint64_t active = 0;
    for (size_t slot = 0; slot < state.active.size(); ++slot)
        active |= uint64_t{on_offer[slot]} << (slot * active_bits_);
    put(key, active_field_, active);
    put(key, class_field_, last_connection + 1);
}

void StoryIndex::pack_tags(const std::vector<int64_t> &values,
                           const std::vector<uint32_t> &tag_at_place, uint64_t *key) const {
    // A tag the table lacks reads as 0.
    std::vector<int64_t> by_number(tag_count(), 0);
    for (size_t place = 0; place < values.size(); ++place)
        if (tag_at_place[place] != NONE)
            by_number[tag_at_place[place]] = values[place];
    pack_tags_in_number_order(by_number, key);
}

void StoryIndex::pack_tags_in_number_order(const std::vector<int64_t> &values,
                                           uint64_t *key) const {
    // Every value is put, and whether one went past its field is asked once, after them all.
    // A block of tags is gathered in a register and put once.
    uint64_t past_width = 0;
    const int64_t *value = values.data();
    const TagSlot *slot = tag_slots_.data();
    for (const TagBlock &block : tag_blocks_) {
        uint64_t bits = 0;
        for (const TagSlot *end = tag_slots_.data() + block.end; slot != end; ++slot) {
            const uint64_t moved = moved_from_start(*slot, *value++);
            past_width |= moved & slot->beyond;
            bits |= moved << slot->shift;
        }
        put(key, block.in_key, bits);
    }
    if (past_width != 0)
        throw_past_width(values);
}

void StoryIndex::pack_tags_over(const std::vector<int64_t> &values,
                                const std::vector<int64_t> &base_values, const uint64_t *base_key,
                                uint64_t *key) const {
    // Moves change a tag or two: the others keep the bits they have in the base key.
    uint64_t past_width = 0;
    for (const TagBlock &block : tag_blocks_) {
        uint64_t bits = take(base_key, block.in_key);
        for (uint32_t tag = block.first; tag < block.end; ++tag) {
            if (values[tag] == base_values[tag])
                continue;
            const TagSlot &slot = tag_slots_[tag];
            const uint64_t moved = moved_from_start(slot, values[tag]);
            past_width |= moved & slot.beyond;
            bits = (bits & ~(~slot.beyond << slot.shift)) | moved << slot.shift;
        }
        put(key, block.in_key, bits);
    }
    if (past_width != 0)
        throw_past_width(values);
}

void StoryIndex::throw_past_width(const std::vector<int64_t> &values) const {
    for (uint32_t tag = 0; tag < tag_slots_.size(); ++tag)
        if ((moved_from_start(tag_slots_[tag], values[tag]) & tag_slots_[tag].beyond) != 0)
            throw std::length_error("tag " + tag_names_[tag] + " went past its packed width");
}

uint64_t StoryIndex::moved_from_start(const TagSlot &slot, int64_t value) {
    return zigzag(
        static_cast<int64_t>(static_cast<uint64_t>(value) - static_cast<uint64_t>(slot.start)));
}

StoryIndex::KeyField StoryIndex::field_at(size_t at, unsigned width) {
    // A field without bits reads and writes nothing, and may lie past the last word.
    if (width == 0)
        return KeyField{};
    const auto shift = static_cast<unsigned>(at % 64);
    return KeyField{static_cast<uint32_t>(at / 64), shift, width, shift + width > 64, ~ones(width)};
}

void StoryIndex::pack_consumed(const PathSet &consumed, uint64_t *key) const {
    if (!paths_as_bits()) {
        pack_consumed_by_number(consumed, key);
        return;
    }
    // The squeezed words of ids lie one after another where the consumed fields begin.
    const std::vector<uint64_t> &id_words = consumed.bits();
    const size_t words = std::min(id_words.size(), path_words_.size());
    for (size_t word = 0; word < words; ++word)
        put(key, path_words_[word].in_key, path_words_[word].ids.squeeze(id_words[word]));
}

void StoryIndex::pack_consumed_by_number(const PathSet &consumed, uint64_t *key) const {
    // The engine lists its paths by ascending id, which is path number order: each word of bits
    // is gathered in a register and put once.
    size_t word = 0;
    uint64_t bits = 0;
    for (const int64_t path_id : consumed) {
        const uint32_t path = path_number(path_id);
        if (path / 64 != word) {
            put(key, consumed_fields_[word], bits);
            word = path / 64;
            bits = 0;
        }
        bits |= uint64_t{1} << (path % 64);
    }
    if (!consumed_fields_.empty())
        put(key, consumed_fields_[word], bits);
}

void StoryIndex::path_ids_of(const BitWords &numbers, std::vector<uint64_t> &id_words) const {
    id_words.resize(path_words_.size());
    for (size_t word = 0; word < path_words_.size(); ++word)
        id_words[word] =
            path_words_[word].ids.spread(take(numbers.data(), path_words_[word].in_numbers));
}

void StoryIndex::unpack(const uint64_t *key, NumberedState &state) const {
    state.mask = static_cast<int64_t>(mask_bits_.spread(take(key, mask_field_)));
    for (size_t word = 0; word < consumed_fields_.size(); ++word)
        state.consumed[word] = take(key, consumed_fields_[word]);
    state.act_index = static_cast<int64_t>(take(key, act_field_));
    state.game_over = take(key, over_field_) != 0;
    state.queued_hijack = static_cast<uint32_t>(take(key, hijack_field_)) - 1;
    state.active.clear();
    const uint64_t signal_ones = ones(active_bits_);
    for (uint64_t active = take(key, active_field_); active != 0; active >>= active_bits_)
        state.active.push_back(static_cast<uint32_t>(active & signal_ones) - 1);
    state.last_connection = static_cast<uint32_t>(take(key, class_field_)) - 1;
    for (const TagBlock &block : tag_blocks_) {
        const uint64_t bits = take(key, block.in_key);
        for (uint32_t tag = block.first; tag < block.end; ++tag) {
            const TagSlot &slot = tag_slots_[tag];
            const uint64_t moved = (bits >> slot.shift) & ~slot.beyond;
            state.tags[tag] = static_cast<int64_t>(static_cast<uint64_t>(slot.start) +
                                                   static_cast<uint64_t>(unzigzag(moved)));
        }
    }
}

uint32_t StoryIndex::path_number(int64_t path_id) const {
    if (path_id >= 0 && static_cast<uint64_t>(path_id) < small_paths_.size())
        return small_paths_[static_cast<size_t>(path_id)];
    const auto found = path_numbers_.find(path_id);
    return found == path_numbers_.end() ? NONE : found->second;
}

uint32_t StoryIndex::tag_number(const std::string &name) const {
    const auto found = tag_numbers_.find(name);
    return found == tag_numbers_.end() ? NONE : found->second;
}

uint32_t StoryIndex::note_number(const std::string &key) const {
    const auto found = note_numbers_.find(key);
    return found == note_numbers_.end() ? NONE : found->second;
}

uint32_t StoryIndex::achievement_number(int64_t number) const {
    const auto found = achievement_index_.find(number);
    return found == achievement_index_.end() ? NONE : found->second;
}

EngineSeat::EngineSeat(const StoryIndex &index)
    : index_(index), engine_(index.data()),
      collected_notes_(words_for(index.note_keys().size()), 0),
      collected_achievements_(words_for(index.achievement_numbers().size()), 0),
      gathered_for_(index.connection_count(), false) {
    for (uint32_t klass = 0; klass < index.class_count(); ++klass)
        representatives_.emplace_back(index.class_representative(klass));
    // Loaded states hold every tag the story numbers, in number order, so that no move adds
    // one that has a number; a tag the story does not number (an empty name) reads as 0 and is
    // left out of the key.
    for (uint32_t tag = 0; tag < index.tag_count(); ++tag) {
        loaded_.tags.set(index.tag_name(tag), 0);
        tag_at_place_.push_back(tag);
    }
}

void EngineSeat::load(const uint64_t *key, NumberedState &state) {
    index_.unpack(key, state);
    load_numbered(state);
    loaded_key_.assign(key, key + index_.key_words());
}

void EngineSeat::load(const NumberedState &state) {
    load_numbered(state);
    loaded_key_.clear();
}

void EngineSeat::load_numbered(const NumberedState &state) {
    loaded_.mask = state.mask;
    load_tags(state.tags);
    load_consumed(state.consumed);
    loaded_.active.clear();
    for (const uint32_t signal : state.active)
        loaded_.active.push_back(&index_.data().signals[signal]);
    loaded_.act_index = state.act_index;
    loaded_.game_over = state.game_over;
    loaded_.queued_hijack =
        state.queued_hijack == NONE ? nullptr : &index_.data().signals[state.queued_hijack];
    load_last_connection(state.last_connection);
    engine_.set_state(loaded_);
}

void EngineSeat::load_tags(const std::vector<int64_t> &tags) {
    const std::vector<int64_t> &values = loaded_.tags.values();
    for (uint32_t tag = 0; tag < tags.size(); ++tag)
        if (values[tag] != tags[tag])
            loaded_.tags.set_at(tag, tags[tag]);
}

void EngineSeat::load_consumed(const BitWords &consumed) {
    if (index_.paths_as_bits()) {
        index_.path_ids_of(consumed, id_words_);
        loaded_.consumed.assign_bits(id_words_);
        return;
    }
    loaded_.consumed.clear();
    for (size_t word = 0; word < consumed.size(); ++word)
        for (uint64_t bits = consumed[word]; bits != 0; bits &= bits - 1)
            loaded_.consumed.insert(
                index_.path_id(static_cast<uint32_t>(word * 64 + std::countr_zero(bits))));
}

void EngineSeat::load_last_connection(uint32_t klass) {
    if (klass == loaded_class_)
        return;
    loaded_class_ = klass;
    // The engine reads only the tag changes of its last connection, and one without any is the
    // same to it as none.
    if (klass == NONE)
        loaded_.last_connection.reset();
    else
        loaded_.last_connection = representatives_[klass];
}

void EngineSeat::pack(uint32_t finished, uint64_t *key) {
    // Over a loaded state, which holds no rewards, a step that finishes a connection always
    // collects the same: the connection's rewards, and for a hijack's connection the hijack's
    // own. They are gathered the first time only.
    if (finished == NONE || !gathered_for_[finished]) {
        gather_rewards();
        if (finished != NONE)
            gathered_for_[finished] = true;
    }
    const StoryState &state = engine_.state();
    const uint32_t last_connection =
        finished != NONE ? index_.connection_class(finished) : loaded_class_;
    // A table with the names of the one loaded holds the story's tags in number order.
    if (state.tags.names() != loaded_.tags.names()) {
        // Only a tag the story does not number can be new to a loaded table.
        tag_at_place_.resize(std::max(tag_at_place_.size(), state.tags.size()), NONE);
        index_.pack(state, &tag_at_place_, last_connection, key);
    } else if (loaded_key_.empty()) {
        index_.pack(state, nullptr, last_connection, key);
    } else {
        index_.pack_over(state, loaded_, loaded_key_.data(), last_connection, key);
    }
}

void EngineSeat::pack_beginning(uint64_t *key) {
    const StoryState &state = engine_.state();
    const std::vector<uint32_t> tag_at_place = index_.tag_numbers(state.tags);
    index_.pack(state, &tag_at_place, NONE, key);
}

void EngineSeat::gather_rewards() {
    for (const std::string &note : engine_.state().notes)
        set_bit(collected_notes_, index_.note_number(note));
    for (const int64_t number : engine_.state().achievements)
        set_bit(collected_achievements_, index_.achievement_number(number));
}

bool EngineSeat::returned_to(const StoryState &start) {
    gather_rewards();
    return engine_.state() == start;
}

} // namespace zanto::story
