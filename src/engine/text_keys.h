// Small text helpers that turn names and audio references into lookup keys.
// Keys in the game are ASCII, so only ASCII letters change case.
#pragma once

#include <string>
#include <string_view>

namespace zanto {

// The text with ASCII letters in lower case; other bytes unchanged.
std::string lower_ascii(std::string_view text);

// The text without white space at either end.
std::string_view trim_space(std::string_view text);

} // namespace zanto
