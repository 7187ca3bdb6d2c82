// Reads the members of one JSON object of a story file or a save file, with the game's
// integer and truth readings. Every value that cannot be used becomes a ContentError naming
// the file (when known) and the member, so a bad file is caught while it is read.
#pragma once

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

class JsonFields {
public:
    // Reads object, whose members are named in messages as where.member; the file, when given,
    // opens every message.
    JsonFields(const Json &object, std::string where, std::filesystem::path file = {});

    // The member, or null when missing; either way it counts as read.
    const Json *find(const char *key);
    // The member; missing is an error.
    const Json &required(const char *key);
    // Throws the ContentError for a member.
    [[noreturn]] void fail(const std::string &key, const std::string &fault) const;
    // The member's name as messages give it.
    std::string place(const std::string &key) const;

    // An integer member, fallback when missing.
    int64_t integer(const char *key, int64_t fallback);
    // The integer reading of a value found under key.
    int64_t integer_of(const Json &value, const std::string &key) const;
    // A mask member, 0 when missing.
    int64_t mask(const char *key);
    // The mask reading of a value found under key.
    int64_t mask_of(const Json &value, const std::string &key) const;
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
    // The tag amounts of an object found under key.
    TagTable tag_table_of(const Json &object, const std::string &key) const;
    // An array of integers, of masks or of texts, empty when missing.
    std::vector<int64_t> integers(const char *key);
    std::vector<int64_t> masks(const char *key);
    std::vector<std::string> texts(const char *key);

    // The members that no reader asked for, kept as they were; null when there are none, so
    // that records without unknown keys copy their `extra` for free.
    Json extra() const;
    // The file named in messages.
    const std::filesystem::path &file() const { return file_; }

private:
    using NumberReading = int64_t (JsonFields::*)(const Json &, const std::string &) const;

    static std::string indexed(const char *key, size_t index);
    std::vector<int64_t> numbers(const char *key, NumberReading reading);

    const Json &object_;                      // the object being read
    std::string where_;                       // its place in the file, for messages
    std::filesystem::path file_;              // the file, for messages; may be empty
    std::set<std::string, std::less<>> read_; // members asked for so far
};

} // namespace zanto
