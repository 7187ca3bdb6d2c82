/*
 * Turns JSON values into 64-bit integers and truth values. read_wide first brings each accepted
 * form (integer, unsigned, float, boolean or decimal text) to a sign and a 64-bit magnitude.
 * read_integer then narrows that to the signed range through to_int64. read_mask also takes
 * non-negative magnitudes of 2^63 and above. truth_value decides by type alone.
 */
#include "engine/readings.h"

#include "text/text.h"

#include <cmath>
#include <limits>
#include <string>

namespace zanto {
namespace {

// The magnitude of INT64_MIN. A negative value may reach it, but a positive one must stay below
// it.
constexpr uint64_t INT64_MAGNITUDE_LIMIT = uint64_t{1} << 63;

// A sign and a magnitude read from any integer form, before the range is decided.
struct WideInteger {
    bool negative = false;
    uint64_t magnitude = 0;
};

// Trims spaces, takes one optional sign, then needs at least one digit and nothing else. "  -42 "
// gives negative 42, while "", "+", "4 2" and "1.5" give nothing.
std::optional<WideInteger> parse_decimal_text(const std::string &text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && is_space(text[begin]))
        ++begin;
    while (end > begin && is_space(text[end - 1]))
        --end;
    WideInteger result;
    if (begin < end && (text[begin] == '+' || text[begin] == '-')) {
        result.negative = text[begin] == '-';
        ++begin;
    }
    if (begin == end)
        return std::nullopt;
    for (size_t i = begin; i < end; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        const uint64_t digit = static_cast<uint64_t>(text[i] - '0');
        // Tests before multiplying that magnitude * 10 + digit fits in 64 bits. For
        // "18446744073709551615" the final 5 passes, because (max - 5) / 10 equals the
        // 1844674407370955161 read so far; any further digit fails.
        if (result.magnitude > (std::numeric_limits<uint64_t>::max() - digit) / 10)
            return std::nullopt;
        result.magnitude = result.magnitude * 10 + digit;
    }
    return result;
}

std::optional<WideInteger> read_wide(const Json &value) {
    switch (value.type()) {
    case Json::value_t::number_integer: {
        const int64_t number = value.get<int64_t>();
        // Negating in unsigned arithmetic gives INT64_MIN the magnitude 2^63 with no signed
        // overflow.
        return WideInteger{number < 0, number < 0 ? 0 - static_cast<uint64_t>(number)
                                                  : static_cast<uint64_t>(number)};
    }
    case Json::value_t::number_unsigned:
        return WideInteger{false, value.get<uint64_t>()};
    case Json::value_t::number_float: {
        const double truncated = std::trunc(value.get<double>());
        // Integer literals past 64 bits arrive here as rounded doubles; -2^63 itself only
        // arrives this way from such a literal, since an exact one is parsed as an integer.
        if (!(truncated > -9223372036854775808.0 && truncated < 9223372036854775808.0))
            return std::nullopt;
        // The range test above also rejects NaN and both infinities, so this cast only sees values
        // strictly inside ±2^63; -2.7 has become -2.
        const int64_t number = static_cast<int64_t>(truncated);
        return WideInteger{number < 0, number < 0 ? 0 - static_cast<uint64_t>(number)
                                                  : static_cast<uint64_t>(number)};
    }
    case Json::value_t::boolean:
        return WideInteger{false, value.get<bool>() ? 1u : 0u};
    case Json::value_t::string:
        return parse_decimal_text(value.get_ref<const std::string &>());
    default:
        return std::nullopt;
    }
}

std::optional<int64_t> to_int64(const WideInteger &wide) {
    if (wide.negative) {
        if (wide.magnitude > INT64_MAGNITUDE_LIMIT)
            return std::nullopt;
        return static_cast<int64_t>(0 - wide.magnitude);
    }
    if (wide.magnitude >= INT64_MAGNITUDE_LIMIT)
        return std::nullopt;
    return static_cast<int64_t>(wide.magnitude);
}

} // namespace

std::optional<int64_t> read_integer(const Json &value) {
    const auto wide = read_wide(value);
    return wide ? to_int64(*wide) : std::nullopt;
}

// A non-negative magnitude is cast directly, wrapping modulo 2^64, so 2^64-1 becomes -1 and 2^63
// becomes INT64_MIN. Negative values take the same path as read_integer.
std::optional<int64_t> read_mask(const Json &value) {
    const auto wide = read_wide(value);
    if (wide && !wide->negative)
        return static_cast<int64_t>(wide->magnitude);
    return wide ? to_int64(*wide) : std::nullopt;
}

// Numbers are true when nonzero, so NaN is true. Text is true when not empty, so "0" is true.
// Types not listed fall to true.
bool truth_value(const Json &value) {
    switch (value.type()) {
    case Json::value_t::null:
        return false;
    case Json::value_t::boolean:
        return value.get<bool>();
    case Json::value_t::number_integer:
        return value.get<int64_t>() != 0;
    case Json::value_t::number_unsigned:
        return value.get<uint64_t>() != 0;
    case Json::value_t::number_float:
        return value.get<double>() != 0.0;
    case Json::value_t::string:
        return !value.get_ref<const std::string &>().empty();
    case Json::value_t::array:
    case Json::value_t::object:
        return !value.empty();
    default:
        return true;
    }
}

} // namespace zanto
