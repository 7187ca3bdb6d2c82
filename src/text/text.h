// Small text helpers shared by the story, the sound and the drawing: one idea of white space,
// trimming, and the lower-casing that turns names and audio references into lookup keys.
// Keys in the game are ASCII, so only ASCII letters change case.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zanto {

// Space, tab, line feed, vertical tab, form feed, carriage return, and the four ASCII
// separator controls, which story files may hold around numbers, names and words.
inline constexpr std::string_view WHITE_SPACE = " \t\n\v\f\r\x1c\x1d\x1e\x1f";

// Whether a byte is white space.
constexpr bool is_space(char c) {
    return WHITE_SPACE.find(c) != std::string_view::npos;
}

// The text with ASCII letters in lower case; other bytes unchanged.
std::string lower_ascii(std::string_view text);

// The text when it is present and not empty, else the fallback.
std::string non_empty_or(const std::optional<std::string> &text, std::string_view fallback);

// The text without white space at either end.
std::string_view trim_space(std::string_view text);

} // namespace zanto
