// Reads the JSON files that players and story authors edit by hand: the story files and the
// save file. Such a file may be hostile, so only a regular file of bounded size is read, nesting
// far deeper than any story needs and a key given twice in one object are refused, objects with
// many members load in linear time, and messages quote only a short prefix of a bad value.
#pragma once

#include "engine/json_fields.h"
#include "engine/json_place.h"
#include "engine/readings.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zanto {

// A story nests seven levels deep and a save two; far deeper values are refused, so that
// copying, printing and freeing a value never runs out of stack.
inline constexpr size_t MAX_JSON_DEPTH = 256;
// Far beyond any story, small enough to load in a few seconds.
inline constexpr std::uintmax_t MAX_STORY_FILE_BYTES = std::uintmax_t{64} << 20;

// A text that is not UTF-8 JSON: where the parser stopped and why, "line L, column C: syntax
// error ..." as its message.
class SyntaxError : public ContentError {
public:
    SyntaxError(TextPlace place, std::string fault);

    const TextPlace &place() const { return place_; }
    const std::string &fault() const { return fault_; }

private:
    TextPlace place_;
    std::string fault_;
};

// Parses one JSON text, keeping each object's members in file order. Throws SyntaxError for
// text that is not UTF-8 JSON, ValueError for nesting deeper than MAX_JSON_DEPTH or a key given
// twice in one object, and ContentError when memory runs out.
Json parse_json_text(std::string_view text);

// Reads a whole regular file of at most max_bytes as parsed JSON whose top level must be an
// object. Throws ContentError naming the file and the fault (running out of memory included),
// and for a fault in the text, its line and column: "FILE:LINE:COLUMN: FAULT".
Json read_json_object_file(const std::filesystem::path &path,
                           std::uintmax_t max_bytes = MAX_STORY_FILE_BYTES);

// A message about a file, at a place in it when one is known: "FILE:LINE:COLUMN: MESSAGE", else
// "FILE: MESSAGE".
std::string file_message(const std::filesystem::path &file, const std::optional<TextPlace> &place,
                         const std::string &message);

// The ContentError for a fault of a value of a JSON file: the file is read again to find the
// value's line and column.
ContentError located(const std::filesystem::path &file, const ValueError &fault);

// Runs read, which reads the values of the JSON file at `file`, turning a ValueError it throws
// into the ContentError that names the file and the value's line and column.
template <typename Read> auto with_places(const std::filesystem::path &file, Read &&read) {
    try {
        return read();
    } catch (const ValueError &fault) {
        throw located(file, fault);
    }
}

// A value as a message quotes it: its JSON text, cut to a short prefix ending in "..." when long.
std::string json_excerpt(const Json &value);

// A text as a message quotes it: cut to a short prefix ending in "..." when long.
std::string text_excerpt(std::string_view text);

} // namespace zanto
