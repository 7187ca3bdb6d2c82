// The story as data: the records read from the content files, the loader that validates them
// while reading, the restoration overlay, and the media manifest with its audio resolver.
// Records are plain data; once loaded nothing changes them, and keys the game does not know
// are kept in `extra` so that tools can hand them back untouched: an object of those keys, or
// null when there are none (the engine copies connections as the player connects, and a null
// costs nothing to copy).
#pragma once

#include "engine/json_fields.h"
#include "engine/json_file.h"
#include "engine/readings.h"
#include "engine/tag_table.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zanto {

// One rule comparing a tag with a number or with another tag.
struct Comparison {
    std::string origin;     // tag on the left; empty makes the rule pass
    int64_t operation = 0;  // see apply_operation; outside 0..5 the rule fails
    std::string target_tag; // tag on the right when not empty
    int64_t target_value = 0;
    Json extra; // keys the game does not read

    bool operator==(const Comparison &) const = default;
};

// A switchboard destination of a signal.
struct Connection {
    std::optional<int64_t> id; // the overlay's address for this connection
    std::optional<std::string> name;
    int64_t required_mask = 0;
    std::vector<Comparison> comparisons;
    TagTable tag_changes;
    int64_t mask = 0;
    std::string note; // empty: no note
    std::vector<int64_t> achievements;
    std::string sound;
    // What the restoration overlay did to this connection, when it touched it.
    std::optional<std::vector<Comparison>> original_comparisons;
    std::optional<TagTable> original_tag_changes;
    std::optional<bool> restored;
    std::optional<bool> restoration_companion;
    std::optional<std::string> restoration_reason;
    Json extra;

    bool operator==(const Connection &) const = default;
};

// A transmission on the Aether field, or a radio hijack.
struct Signal {
    int64_t path_id = 0;
    int64_t id = -1;
    bool hijack = false;
    int64_t asa_mask = 0;
    std::vector<Comparison> comparisons;
    TagTable tag_changes;
    int64_t generated_mask = 0;
    std::vector<Connection> connections;
    std::string preferred_connection;
    std::optional<std::string> user_name;
    std::optional<std::string> name;
    std::string soundtrack;
    std::string note; // empty: no note
    std::vector<int64_t> achievements;
    Json extra;
};

// The whole story: game_data.json, with the overlay applied when it was asked for.
struct GameData {
    std::vector<Signal> signals;
    TagTable initial_tags;
    int64_t initial_mask = 0;
    std::vector<int64_t> act_tags;
    std::vector<std::pair<std::string, std::string>> notes; // note key to log text, file order
    std::vector<std::string> achievement_names;
    Json manager_extra; // keys of `manager` besides initial_mask
    Json extra;

    // The log text of a note key, or nothing when the story has none.
    const std::string *note_text(std::string_view key) const;
};

// media_manifest.json: audio key to a file path relative to the data root.
struct MediaManifest {
    std::unordered_map<std::string, std::string> audio;
};

// The restoration overlay, looked for beside the game data.
inline constexpr const char *RESTORED_CONTENT_FILE = "restored_content.json";

// Reads game_data.json and, when `restored_content` is true and the file exists,
// applies restored_content.json from the same folder. Throws ContentError, whose message names
// the file, the line and column, and the path of the value at fault. When `unknown_members` is
// given, every member of both files that the game does not read is added to it.
GameData load_game_data(const std::filesystem::path &path, bool restored_content = true,
                        std::vector<UnknownMember> *unknown_members = nullptr);

// Reads media_manifest.json. Throws ContentError.
MediaManifest load_media_manifest(const std::filesystem::path &path);

// The audio key of a reference: its last path component ("/" or "\"), lower-cased.
std::string audio_key(std::string_view reference);

// The file a reference names through the manifest, joined to the data root; nothing when
// the manifest has no (or an empty) entry for its key. Does not test that the file exists.
std::optional<std::filesystem::path> resolve_audio(const MediaManifest &manifest,
                                                   const std::filesystem::path &root,
                                                   std::string_view reference);

} // namespace zanto
