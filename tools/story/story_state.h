// The story between two moves of the player, as the checker keeps millions of them: tags, path
// ids and mask bits turned into small numbers, packed into a key of a few machine words, and
// written back into a running StoryEngine so that the engine itself makes the next move. What
// the key leaves out of a StoryState, and why, is said once, at StoryIndex::pack.
#pragma once

#include "engine/story_engine.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace zanto::story {

// Bits kept in words: the consumed paths of a state, the notes and achievements collected.
using BitWords = std::vector<uint64_t>;

inline bool test_bit(const BitWords &bits, size_t index) {
    return (bits[index / 64] >> (index % 64)) & 1;
}
inline void set_bit(BitWords &bits, size_t index) {
    bits[index / 64] |= uint64_t{1} << (index % 64);
}

// Marks that no signal, connection or class is meant.
inline constexpr uint32_t NONE = UINT32_MAX;

// The largest stories the checker numbers: signal numbers + 1 fit 16 bits, and a switchboard's
// places fit 8 bits.
inline constexpr size_t MAX_SIGNALS = 65534;
inline constexpr size_t MAX_CONNECTIONS_PER_SIGNAL = 255;

// The bits of a word that can ever be set, as runs of neighbouring bits: squeezes a word down
// to those bits, in order, and spreads a squeezed word out again. A word with few runs is
// handled run by run; one whose bits lie scattered (a story's mask) a byte at a time, each byte
// looked up in a table of what its 256 values turn into.
class BitRuns {
public:
    explicit BitRuns(uint64_t settable = 0);

    uint64_t settable() const { return settable_; }
    unsigned count() const { return count_; }
    uint64_t squeeze(uint64_t word) const {
        return tables_.empty() ? by_runs<&Run::shift, &Run::at>(word)
                               : by_bytes(squeeze_tables_, word);
    }
    uint64_t spread(uint64_t squeezed) const {
        return tables_.empty() ? by_runs<&Run::at, &Run::shift>(squeezed)
                               : by_bytes(spread_tables_, squeezed);
    }

private:
    struct Run {
        unsigned shift; // where the run lies in a word
        unsigned at;    // where it lies in a squeezed word
        uint64_t ones;  // as many low bits set as the run is wide
    };
    // What each value of one byte of a word turns into.
    struct ByteTable {
        unsigned shift; // where the byte lies in the word
        size_t first;   // where its 256 values begin in tables_
    };
    // Words with more runs than this are handled a byte at a time.
    static constexpr size_t MOST_RUNS = 2;

    template <unsigned Run::*From, unsigned Run::*To> uint64_t by_runs(uint64_t word) const {
        uint64_t moved = 0;
        for (const Run &run : runs_)
            moved |= ((word >> run.*From) & run.ones) << run.*To;
        return moved;
    }
    uint64_t by_bytes(const std::vector<ByteTable> &tables, uint64_t word) const {
        const uint64_t *values = tables_.data();
        uint64_t moved = 0;
        for (const ByteTable &table : tables)
            moved |= values[table.first + ((word >> table.shift) & 0xFF)];
        return moved;
    }
    // Tables for the bytes that hold bits, to squeeze a word and to spread a squeezed one.
    void build_tables();
    void add_table(std::vector<ByteTable> &tables, unsigned shift, bool squeezing);

    std::vector<Run> runs_;
    uint64_t settable_;
    unsigned count_ = 0;
    std::vector<uint64_t> tables_; // the byte tables' values, 256 per table
    std::vector<ByteTable> squeeze_tables_, spread_tables_;
};

// One packed story state, unpacked, with every name replaced by its number in the StoryIndex.
struct NumberedState {
    int64_t mask = 0;
    std::vector<int64_t> tags; // by tag number; a tag the table lacks is 0
    BitWords consumed;         // by path number
    int64_t act_index = 0;
    bool game_over = false;
    uint32_t queued_hijack = NONE;   // signal index
    std::vector<uint32_t> active;    // signal indexes, ascending
    uint32_t last_connection = NONE; // connection class (see StoryIndex)
};

// The numbers the checker gives to a story's signals, paths, connections, tags, notes and
// achievements, and the packed layout of its states.
class StoryIndex {
public:
    explicit StoryIndex(const GameData &data);

    const GameData &data() const { return data_; }
    size_t signal_count() const { return data_.signals.size(); }
    uint32_t signal_number(const Signal *signal) const {
        return static_cast<uint32_t>(signal - data_.signals.data());
    }
    // Connections of every signal numbered one after another.
    size_t connection_count() const { return connection_signal_.size(); }
    uint32_t connection_number(uint32_t signal, size_t index) const {
        return first_connection_[signal] + static_cast<uint32_t>(index);
    }
    uint32_t signal_of_connection(uint32_t connection) const {
        return connection_signal_[connection];
    }
    const Connection &connection(uint32_t number) const;
    size_t path_count() const { return path_ids_.size(); }
    size_t tag_count() const { return tag_names_.size(); }
    const std::vector<std::string> &note_keys() const { return note_keys_; }
    const std::vector<int64_t> &achievement_numbers() const { return achievement_numbers_; }
    size_t act_count() const { return data_.act_tags.size(); }

    // The class of a finished connection as the story remembers it: a hijack without
    // connections applies the last connection's tag changes once more, and nothing else of it,
    // so connections with equal tag changes share a class; none (NONE) for no tag changes.
    uint32_t connection_class(uint32_t connection) const { return connection_class_[connection]; }
    // A connection holding only the class's tag changes, to hand to the engine as its last
    // connection: the engine reads nothing else of it, and it is cheap to copy.
    const Connection &class_representative(uint32_t klass) const;
    size_t class_count() const { return class_representatives_.size(); }

    // Words of a packed state.
    size_t key_words() const { return key_words_; }
    // Packs a story state, given the tag number of each place in its tag table (NONE for a tag
    // the story does not number; no list for a table that holds every tag the story numbers, in
    // number order) and the class of its last connection. Throws std::length_error when a value
    // cannot be packed.
    void pack(const StoryState &state, const std::vector<uint32_t> *tag_at_place,
              uint32_t last_connection, uint64_t *key) const;
    // Packs a state whose tag table holds the names of the table of `base`, a state packed as
    // `base_key`, in number order: what the state holds as `base` does keeps its bits from
    // `base_key`. What moves from a loaded state lead to is packed this way.
    void pack_over(const StoryState &state, const StoryState &base, const uint64_t *base_key,
                   uint32_t last_connection, uint64_t *key) const;
    void unpack(const uint64_t *key, NumberedState &state) const;
    // An empty state of the right sizes.
    NumberedState blank_state() const;
    // The tag number of each place in a tag table.
    std::vector<uint32_t> tag_numbers(const TagTable &tags) const;

    // The numbers of the engine's names; NONE for names the story does not hold.
    uint32_t path_number(int64_t path_id) const;
    uint32_t tag_number(const std::string &name) const;
    uint32_t note_number(const std::string &key) const;
    uint32_t achievement_number(int64_t number) const;
    int64_t path_id(uint32_t number) const { return path_ids_[number]; }
    // Whether the story's path ids are all kept as bits by PathSet, which lets the used-up paths
    // be read and written a word of ids at a time.
    bool paths_as_bits() const { return !path_words_.empty(); }
    // The used-up paths by path number (the words of NumberedState::consumed) as PathSet's bits
    // by id, for stories whose paths_as_bits.
    void path_ids_of(const BitWords &numbers, std::vector<uint64_t> &id_words) const;
    const std::string &tag_name(uint32_t number) const { return tag_names_[number]; }

private:
    void number_tags();
    void number_rewards();
    void number_connections();
    void lay_out_key();
    // Bits each tag needs: enough for the largest value that its changes can add up to.
    unsigned tag_width(uint32_t tag) const;

    const GameData &data_;
    std::vector<int64_t> path_ids_;
    std::unordered_map<int64_t, uint32_t> path_numbers_;
    std::vector<uint32_t> small_paths_; // path number by path id, for small path ids
    std::vector<std::string> tag_names_;
    std::unordered_map<std::string, uint32_t> tag_numbers_;
    std::vector<std::string> note_keys_;
    std::unordered_map<std::string, uint32_t> note_numbers_;
    std::vector<int64_t> achievement_numbers_;
    std::unordered_map<int64_t, uint32_t> achievement_index_;
    std::vector<uint32_t> first_connection_;        // by signal
    std::vector<uint32_t> connection_signal_;       // by connection
    std::vector<uint32_t> connection_class_;        // by connection
    std::vector<Connection> class_representatives_; // by class
    BitRuns mask_bits_;                             // the mask bits the story can ever set

    // Where a field lies in a packed key: the fields follow one another bit by bit, and one
    // may run over from a word into the next.
    struct KeyField {
        uint32_t word = 0;
        unsigned shift = 0, width = 0;
        bool crosses = false;           // runs over into the next word
        uint64_t beyond = ~uint64_t{0}; // the bits of a value that do not fit the field
    };
    // A field of `width` bits from bit `at` of a key.
    static KeyField field_at(size_t at, unsigned width);
    // Writes a value, whose bits above the field's width are clear, into a cleared field.
    static void put(uint64_t *key, const KeyField &field, uint64_t value) {
        key[field.word] |= value << field.shift;
        if (field.crosses)
            key[field.word + 1] |= value >> (64 - field.shift);
    }
    void pack_mask(int64_t mask, uint64_t *key) const;
    // Everything but the mask and the tags: the paths used up, the act, the signals on offer
    // and the hijack queued, and the last connection.
    void pack_progress(const StoryState &state, uint32_t last_connection, uint64_t *key) const;
    void pack_consumed(const PathSet &consumed, uint64_t *key) const;
    // The paths used up by their numbers, for a story whose paths are not all kept as bits.
    [[gnu::noinline]] void pack_consumed_by_number(const PathSet &consumed, uint64_t *key) const;
    void pack_tags(const std::vector<int64_t> &values, const std::vector<uint32_t> &tag_at_place,
                   uint64_t *key) const;
    void pack_tags_in_number_order(const std::vector<int64_t> &values, uint64_t *key) const;
    void pack_tags_over(const std::vector<int64_t> &values, const std::vector<int64_t> &base_values,
                        const uint64_t *base_key, uint64_t *key) const;
    // Where a tag lies in its block, and the value it starts from.
    struct TagSlot {
        int64_t start;   // its value in a new game
        uint64_t beyond; // the bits of a value that do not fit its field
        unsigned shift;  // where it lies in its block
    };
    // Tags that follow one another in the key, as many as fit a word: packed in a register and
    // put into the key at once.
    struct TagBlock {
        uint32_t first, end; // tag numbers
        unsigned width;
        KeyField in_key;
    };
    void lay_out_tags();
    // How far a tag's value lies from its start, with the sign in the lowest bit.
    static uint64_t moved_from_start(const TagSlot &slot, int64_t value);
    // Kept out of the packing loop, which seldom needs it.
    // Throws for the first of the tags, by number, that went past its field.
    [[gnu::noinline, gnu::cold]] void throw_past_width(const std::vector<int64_t> &values) const;
    static uint64_t take(const uint64_t *key, const KeyField &field) {
        uint64_t value = key[field.word] >> field.shift;
        if (field.crosses)
            value |= key[field.word + 1] << (64 - field.shift);
        return value & ~field.beyond;
    }

    // A word of PathSet's bits: the ids of the story's paths in it, as runs, and where their
    // squeezed bits lie in a key and among the words of path numbers. The path numbers are the
    // ids in ascending order, so the squeezed words follow one another.
    struct PathWord {
        BitRuns ids;
        KeyField in_key, in_numbers;
    };

    KeyField mask_field_, act_field_, over_field_, hijack_field_, class_field_;
    // By word of PathSet's bits; empty unless every path id is one that PathSet keeps as a bit.
    std::vector<PathWord> path_words_;
    std::vector<KeyField> consumed_fields_; // 64 paths each, one after another
    // The signals on offer, + 1 each, in ascending order from the lowest bits: `active_bits_`
    // bits each, 0 past the last.
    KeyField active_field_;
    unsigned active_bits_ = 0;
    std::vector<TagSlot> tag_slots_; // by tag number
    std::vector<TagBlock> tag_blocks_;
    size_t key_words_ = 0;
};

// A StoryEngine that the checker moves from state to state: it loads an unpacked state, lets
// the engine make moves, reads the state each move leads to, and gathers the notes and
// achievements that the moves collected. Every state it loads holds the story's tags in number
// order and no notes or achievements, so that after moves the engine holds what they collected.
class EngineSeat {
public:
    explicit EngineSeat(const StoryIndex &index);

    StoryEngine &engine() { return engine_; }
    // Puts a state into the engine.
    void load(const NumberedState &state);
    // Unpacks a key into `state` and puts it into the engine: the moves made from it are packed
    // over the key.
    void load(const uint64_t *key, NumberedState &state);
    // The state last loaded, as the engine held it.
    const StoryState &loaded() const { return loaded_; }
    // Reads the engine after moves into a packed key and gathers what the moves collected.
    // `finished` is the connection that the last move finished, or NONE.
    void pack(uint32_t finished, uint64_t *key);
    // The new story the engine was built with, packed.
    void pack_beginning(uint64_t *key);
    // Gathers what moves that finished no connection collected, and tells whether they left
    // the engine in the state it started from.
    bool returned_to(const StoryState &start);
    // The notes and achievements that the moves read so far collected, by their numbers.
    const BitWords &collected_notes() const { return collected_notes_; }
    const BitWords &collected_achievements() const { return collected_achievements_; }

private:
    void load_numbered(const NumberedState &state);
    void load_tags(const std::vector<int64_t> &tags);
    void load_consumed(const BitWords &consumed);
    void load_last_connection(uint32_t klass);
    void gather_rewards();

    const StoryIndex &index_;
    StoryEngine engine_;
    std::vector<ConnectionCopy> representatives_; // by class, this seat's own copies
    StoryState loaded_;                  // the state last loaded, kept to load the next over it
    uint32_t loaded_class_ = NONE;       // class of its last connection
    std::vector<uint64_t> loaded_key_;   // its key, when it was loaded from one
    std::vector<uint32_t> tag_at_place_; // tag number of each place in a loaded tag table
    std::vector<uint64_t> id_words_;     // used-up paths as PathSet's bits, while loading
    BitWords collected_notes_, collected_achievements_;
    std::vector<bool> gathered_for_; // by connection: what finishing it collects is gathered
};

} // namespace zanto::story
