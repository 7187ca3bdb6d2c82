/*
 * Keeps one set of white space for trimming and blank tests and lower-cases only ASCII letters.
 * trim_space returns a view into the caller's text, so the result lives only as long as that text.
 */
#include "text/text.h"

#include <algorithm>

namespace zanto {

std::string lower_ascii(std::string_view text) {
    std::string lowered(text);
    std::transform(lowered.begin(), lowered.end(), lowered.begin(), [](char c) {
        return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return lowered;
}

std::string non_empty_or(const std::optional<std::string> &text, std::string_view fallback) {
    return text && !text->empty() ? *text : std::string(fallback);
}

std::string_view trim_space(std::string_view text) {
    const auto first = text.find_first_not_of(WHITE_SPACE);
    // Empty or all-blank text gives an empty view. Without this check, find_last_not_of would also
    // give npos and the substring arithmetic would run on it.
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(WHITE_SPACE);
    return text.substr(first, last - first + 1);
}

} // namespace zanto
