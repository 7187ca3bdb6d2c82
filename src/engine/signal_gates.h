// What the story's refresh reads of every signal, laid out so that it finds the few signals that
// may come on without reading each one: the signals as sets of bits by the mask bit each waits
// for and by the small path it lies on, gathered for every value of each byte of the mask and of
// the small paths taken, so that a few lookups rule out most signals at once. Only the rules of
// the signals left are read.
#pragma once

#include "engine/content.h"
#include "engine/numbered_rules.h"

#include <cstdint>
#include <vector>

namespace zanto {

class SignalGates {
public:
    SignalGates() = default;
    // Lays out the content's signals, with their numbered rules.
    SignalGates(const std::vector<Signal> &signals, const NumberedRules &numbered);

    // The signals whose mask bits are all set in `mask` and whose path, when it is small, is not
    // among the small path ids in `taken` (bit n for id n), as words of bits: bit s % 64 of word
    // s / 64 for the signal at index s. The words are this object's own, and the caller may
    // clear bits of them as it goes.
    std::vector<uint64_t> &open(uint64_t mask, uint64_t taken);
    // Takes the signals of a path out of the words that open returned, once the path is taken.
    void close_path(int64_t path_id);
    // The numbered rules of the signal at an index.
    const NumberedRule *rules_begin(size_t signal) const { return rules_[signal].begin; }
    const NumberedRule *rules_end(size_t signal) const { return rules_[signal].end; }

private:
    struct Rules {
        const NumberedRule *begin, *end;
    };
    // For one byte of a word of bits, a set of signals for each of its 256 values.
    struct ByteTable {
        unsigned shift; // where the byte lies in the word
        size_t first;   // where its sets begin in unions_, one after another
    };
    // One word of the union of the rows of a table, one row for each set bit.
    uint64_t row_union(const std::vector<uint64_t> &rows, uint64_t bits, size_t word) const;
    // The unions of rows for each value of each byte that holds some of `bits`.
    std::vector<ByteTable> byte_tables(const std::vector<uint64_t> &rows, uint64_t bits);
    // One word of the union of the sets that the bytes of `bits` look up in tables.
    uint64_t gathered(const std::vector<ByteTable> &tables, uint64_t bits, size_t word) const;

    size_t words_ = 0;                     // words of a set of signals
    std::vector<uint64_t> on_large_path_;  // the signals whose path id is not small
    std::vector<uint64_t> waiting_;        // by mask bit, a row of words: the signals that need it
    std::vector<uint64_t> on_path_;        // by small path id, a row of words: the signals on it
    uint64_t needed_bits_ = 0;             // the mask bits that some signal needs
    uint64_t held_paths_ = 0;              // the small path ids that some signal lies on
    std::vector<ByteTable> waiting_bytes_; // by the mask's missing bits: the signals waiting
    std::vector<ByteTable> free_path_bytes_; // by the small paths free: the signals on them
    std::vector<uint64_t> unions_;           // the byte tables' sets of signals
    std::vector<Rules> rules_;               // by signal
    std::vector<uint64_t> open_;             // what open found last
};

} // namespace zanto
