// Reads the members of one JSON object of a story file or a save file, with the game's
// integer and truth readings. Every value that cannot be used becomes a ValueError naming its
// path, which the file's reader turns into a message with the file, line and column, so a bad
// file is caught while it is read; members that no reader asks for are told apart.
#pragma once

#include "engine/json_place.h"
#include "engine/readings.h"
#include "engine/tag_table.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace zanto {

// A content or save file that cannot be used; the message names the file and the fault.
class ContentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A value of a JSON file that cannot be used: its path and the fault, "PATH FAULT" as its
// message. The reader of the file turns it into a ContentError that also names the file and
// the value's line and column.
class ValueError : public ContentError {
public:
    ValueError(JsonPath path, std::string fault);

    const JsonPath &path() const { return path_; }
    const std::string &fault() const { return fault_; }

private:
    JsonPath path_;
    std::string fault_;
};

// A member that no reader asked for: kept in its record's `extra`, and shown to the story's
// author with the known member whose name is nearest to it.
struct UnknownMember {
    std::filesystem::path file;
    JsonPath path;       // ends in the member's name
    std::string nearest; // a known member's name near enough to be meant; empty when none is
};

class JsonFields {
public:
    // Reads object, found at path `where` of its file.
    JsonFields(const Json &object, JsonPath where);

    // The member, or null when missing; either way it counts as read.
    const Json *find(const char *key);
    // The member; missing is an error.
    const Json &required(const char *key);
    // Throws the ValueError for a value below the object.
    [[noreturn]] void fail(const JsonPath &below, const std::string &fault) const;
    // The path of a value below the object.
    JsonPath at(const JsonPath &below) const { return where_.joined(below); }

    // An integer member, fallback when missing.
    int64_t integer(const char *key, int64_t fallback);
    // The integer reading of a value found below the object.
    int64_t integer_of(const Json &value, const JsonPath &below) const;
    // A mask member, 0 when missing.
    int64_t mask(const char *key);
    // The mask reading of a value found below the object.
    int64_t mask_of(const Json &value, const JsonPath &below) const;
    // A flag member by its truth value, fallback when missing.
    bool flag(const char *key, bool fallback);
    // A text member, nothing when missing.
    std::optional<std::string> optional_text(const char *key);
    // A text member, empty when missing.
    std::string text(const char *key);
    // A text member where null means the same as missing.
    std::string nullable_text(const char *key);
    // An array member, empty when missing.
    const Json &array(const char *key);
    // An object member, empty when missing.
    const Json &object(const char *key);
    // An object of tag amounts, empty when missing.
    TagTable tag_table(const char *key);
    // The tag amounts of an object found below the object.
    TagTable tag_table_of(const Json &object, const JsonPath &below) const;
    // An array of integers, of masks or of texts, empty when missing.
    std::vector<int64_t> integers(const char *key);
    std::vector<int64_t> masks(const char *key);
    std::vector<std::string> texts(const char *key);

    // The members that no reader asked for, kept as they were; null when there are none, so
    // that records without unknown keys copy their `extra` for free.
    Json extra() const;
    // The members that no reader asked for, each with the asked-for name nearest to it.
    std::vector<UnknownMember> unknown_members(const std::filesystem::path &file) const;

private:
    using NumberReading = int64_t (JsonFields::*)(const Json &, const JsonPath &) const;

    std::vector<int64_t> numbers(const char *key, NumberReading reading);

    const Json &object_;                      // the object being read
    JsonPath where_;                          // its path in the file, for messages
    std::set<std::string, std::less<>> read_; // members asked for so far
};

} // namespace zanto
