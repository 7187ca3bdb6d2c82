// A look at a story before its check, for what its size predicts: states multiply with the
// callers that can be on the field in turn and with the values that its tags can take together.
// A story whose count of either runs into thousands of millions is warned about, since its
// check will stop at a limit rather than prove anything.
#pragma once

#include "engine/content.h"

#include <string>
#include <vector>

namespace zanto::story {

// Combinations, as powers of two, above which a story is warned about: about four thousand
// million, five hundred times the shipped story's states.
inline constexpr double EXPLOSION_BITS = 32;

struct Forecast {
    // Which of the normal signals are on the field: the ways to choose ACTIVE_LIMIT of them,
    // and one for each signal fewer, as a power of two.
    double field_bits = 0;
    // The values that the tags can take together, as a power of two: for each tag, the sums of
    // what each signal and its connections can add to it, counted as a range or as the product
    // of the choices, whichever is smaller.
    double tag_bits = 0;
    size_t normal_signals = 0;
    size_t changed_tags = 0; // tags that some signal or connection changes
};

Forecast forecast(const GameData &data);

// One line for each count that predicts an explosion, none for a story of ordinary size.
std::vector<std::string> explosion_warnings(const Forecast &forecast);

} // namespace zanto::story
