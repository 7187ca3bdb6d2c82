/*
 * Indexes the signals as bit sets so that refresh tests few of them. The constructor gives each
 * signal one bit across words_ words. It records, per mask bit and per small path id, which
 * signals need or lie on it. byte_tables then precomputes the unions for every byte value. open
 * combines lookups into open_, and close_path clears a taken path's signals from those same words,
 * so close_path reads what the last open call wrote.
 */
#include "engine/signal_gates.h"

#include "engine/path_set.h"

#include <bit>

namespace zanto {
namespace {

constexpr size_t WORD_BITS = 64;

} // namespace

SignalGates::SignalGates(const std::vector<Signal> &signals, const NumberedRules &numbered)
    : words_((signals.size() + WORD_BITS - 1) / WORD_BITS), on_large_path_(words_, 0),
      waiting_(WORD_BITS * words_, 0), on_path_(WORD_BITS * words_, 0), open_(words_, 0) {
    for (size_t index = 0; index < signals.size(); ++index) {
        const size_t word = index / WORD_BITS;
        const uint64_t bit = uint64_t{1} << (index % WORD_BITS);
        const auto asa_mask = static_cast<uint64_t>(signals[index].asa_mask);
        needed_bits_ |= asa_mask;
        for (uint64_t bits = asa_mask; bits != 0; bits &= bits - 1)
            waiting_[static_cast<size_t>(std::countr_zero(bits)) * words_ + word] |= bit;
        const int64_t path_id = signals[index].path_id;
        if (PathSet::is_small(path_id)) {
            held_paths_ |= uint64_t{1} << path_id;
            on_path_[static_cast<size_t>(path_id) * words_ + word] |= bit;
        } else {
            // Large path ids have no bit row; refresh tests them one by one.
            on_large_path_[word] |= bit;
        }
        const std::vector<NumberedRule> &rules = numbered.signal_at(index).rules;
        // These pointers point into the vectors of `numbered`, so the gates must be rebuilt
        // whenever that object is replaced.
        rules_.push_back(Rules{rules.data(), rules.data() + rules.size()});
    }
    waiting_bytes_ = byte_tables(waiting_, needed_bits_);
    free_path_bytes_ = byte_tables(on_path_, held_paths_);
}

// For each byte of `bits` with a set bit, appends 256 * words_ words to unions_, value outer and
// word inner. Rows of bits outside `bits` are zero, so extra bits in a byte value add nothing.
// With bits 0x0301, two tables are made.
std::vector<SignalGates::ByteTable> SignalGates::byte_tables(const std::vector<uint64_t> &rows,
                                                             uint64_t bits) {
    std::vector<ByteTable> tables;
    for (unsigned shift = 0; shift < WORD_BITS; shift += 8) {
        if (((bits >> shift) & 0xFF) == 0)
            continue;
        tables.push_back(ByteTable{shift, unions_.size()});
        for (uint64_t byte = 0; byte < 256; ++byte)
            for (size_t word = 0; word < words_; ++word)
                unions_.push_back(row_union(rows, byte << shift, word));
    }
    return tables;
}

std::vector<uint64_t> &SignalGates::open(uint64_t mask, uint64_t taken) {
    // Open: on a large path or a free small one, and waiting for none of the missing mask bits.
    for (size_t word = 0; word < words_; ++word)
        open_[word] = (on_large_path_[word] | gathered(free_path_bytes_, ~taken, word)) &
                      ~gathered(waiting_bytes_, ~mask, word);
    return open_;
}

uint64_t SignalGates::gathered(const std::vector<ByteTable> &tables, uint64_t bits,
                               size_t word) const {
    uint64_t signals = 0;
    for (const ByteTable &table : tables)
        signals |= unions_[table.first + ((bits >> table.shift) & 0xFF) * words_ + word];
    return signals;
}

void SignalGates::close_path(int64_t path_id) {
    // Signals on large paths stay in open_; refresh's is_taken test refuses them once their path
    // is taken.
    if (!PathSet::is_small(path_id))
        return;
    const uint64_t *row = on_path_.data() + static_cast<size_t>(path_id) * words_;
    for (size_t word = 0; word < words_; ++word)
        open_[word] &= ~row[word];
}

uint64_t SignalGates::row_union(const std::vector<uint64_t> &rows, uint64_t bits,
                                size_t word) const {
    uint64_t signals = 0;
    // Each step clears the lowest set bit and adds its row.
    for (; bits != 0; bits &= bits - 1)
        signals |= rows[static_cast<size_t>(std::countr_zero(bits)) * words_ + word];
    return signals;
}

} // namespace zanto
