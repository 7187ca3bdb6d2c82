// Reads the JSON files that players and story authors edit by hand: the story files and the
// save file. Such a file may be hostile, so only a regular file of bounded size is read, nesting
// far deeper than any story needs and a key given twice in one object are refused, objects with
// many members load in linear time, and messages quote only a short prefix of a bad value.
#pragma once

#include "engine/readings.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace zanto {

// A story nests seven levels deep and a save two; far deeper values are refused, so that
// copying, printing and freeing a value never runs out of stack.
inline constexpr size_t MAX_JSON_DEPTH = 256;
// Far beyond any story, small enough to load in a few seconds.
inline constexpr std::uintmax_t MAX_STORY_FILE_BYTES = std::uintmax_t{64} << 20;

// Parses one JSON text, keeping each object's members in file order. Throws ContentError
// (without a file name) for text that is not UTF-8 JSON (a syntax error at its line and column),
// nesting deeper than MAX_JSON_DEPTH, or a key given twice in one object.
Json parse_json_text(std::string_view text);

// Reads a whole regular file of at most max_bytes as parsed JSON whose top level must be an
// object. Throws ContentError naming the file and the fault (running out of memory included).
Json read_json_object_file(const std::filesystem::path &path,
                           std::uintmax_t max_bytes = MAX_STORY_FILE_BYTES);

// A value as a message quotes it: its JSON text, cut to a short prefix ending in "..." when long.
std::string json_excerpt(const Json &value);

// A text as a message quotes it: cut to a short prefix ending in "..." when long.
std::string text_excerpt(std::string_view text);

} // namespace zanto
