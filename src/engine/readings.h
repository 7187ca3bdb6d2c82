// How story files turn JSON values into the game's numbers and flags. Content files and
// the save file share these readings, so an author can write 3, 3.0, "3" or true and get
// the same story, and a value that means nothing as a number is caught while loading.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>

namespace zanto {

using Json = nlohmann::ordered_json;

// The integer reading: integers as they are, fractions truncated toward zero, true/false as
// 1/0, and texts holding a decimal integer. Nothing else, and nothing outside signed 64 bits.
std::optional<int64_t> read_integer(const Json &value);

// The integer reading for bit masks: like read_integer, but 2^63 to 2^64-1 are also taken,
// as the two's-complement bits they stand for.
std::optional<int64_t> read_mask(const Json &value);

// The truth value of a flag: false, null, 0, "", [] and {} are false; everything else true.
bool truth_value(const Json &value);

// Tag arithmetic wraps around in two's complement instead of overflowing.
inline int64_t wrapping_add(int64_t a, int64_t b) {
    return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}

} // namespace zanto
