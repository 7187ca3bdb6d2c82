#include "engine/text_keys.h"

#include <algorithm>

namespace zanto {
namespace {

// Space, tab, line feed, vertical tab, form feed, carriage return, and the four ASCII
// separator controls that also count as white space when names are trimmed.
constexpr std::string_view WHITE_SPACE = " \t\n\v\f\r\x1c\x1d\x1e\x1f";

} // namespace

std::string lower_ascii(std::string_view text) {
    std::string lowered(text);
    std::transform(lowered.begin(), lowered.end(), lowered.begin(), [](char c) {
        return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return lowered;
}

std::string_view trim_space(std::string_view text) {
    const auto first = text.find_first_not_of(WHITE_SPACE);
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(WHITE_SPACE);
    return text.substr(first, last - first + 1);
}

} // namespace zanto
