// The story state that the one save slot keeps, and the save file itself: where it lies, its
// exact text, the writer that replaces it in one step (so a failed or interrupted save never
// costs the previous one), and the checked reader behind CONTINUE.
#pragma once

#include "engine/readings.h"
#include "engine/tag_table.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace zanto {

class StoryEngine;

// The story state as savegame.json holds it, members in the order the file lists them.
struct SaveRecord {
    int64_t mask = 0;
    TagTable tags;
    std::set<int64_t> consumed; // written in ascending order
    std::vector<std::string> notes;
    std::vector<int64_t> achievements;
    int64_t act_index = 0;
    bool game_over = false;

    bool operator==(const SaveRecord &) const = default;
};

inline constexpr const char *SAVE_FILE_NAME = "savegame.json";
// The folder of a packaged game's save, under the user's local data folder.
inline constexpr const char *SAVE_FOLDER_NAME = "ZANTO Skelda Port";
inline constexpr const char *NO_SAVE_MESSAGE = "No saved game found.";

// Looks up an environment variable: nothing when it is not set.
using Environment = std::function<std::optional<std::string>(const char *name)>;
// The process's own environment.
std::optional<std::string> process_environment(const char *name);

// Where the save file lies. Run in place: in the data root. Packaged: under LOCALAPPDATA when it
// is set (even empty, which means the working directory), else under the home directory.
std::filesystem::path save_file_path(bool packaged, const std::filesystem::path &root,
                                     const Environment &environment = process_environment);

// The record as a JSON object, members in file order and `consumed` ascending.
Json save_json(const SaveRecord &record);
// The file's exact text: 2-space indent, ASCII only (\u escapes), no line break at the end.
std::string save_text(const SaveRecord &record);
// Checks a parsed save file and reads it; throws ContentError naming the faulty member.
SaveRecord read_save_record(const Json &value);

// Writes bytes to an open file like write(2): the count written, or -1 with errno set.
using ChunkWriter = std::function<ssize_t(int fd, const char *bytes, size_t size)>;
// write(2) itself, retried when a signal interrupts it.
ssize_t system_write(int fd, const char *bytes, size_t size);

// Gives a file new contents in one step: a flushed temporary file in the same folder takes its
// place. On failure the old file is untouched, no temporary file is left, and the result is
// the system's description of the fault.
std::optional<std::string> replace_file_atomically(const std::filesystem::path &file,
                                                   std::string_view text,
                                                   const ChunkWriter &write_chunk = system_write);

// Saves the story, creating the file's folders: "Could not save: {exc}" on failure, else nothing.
std::optional<std::string> write_save_file(const std::filesystem::path &file,
                                           const StoryEngine &engine,
                                           const ChunkWriter &write_chunk = system_write);

// CONTINUE's reading step: loads the file into the engine, or returns "No saved game found." or
// "Could not load save: {exc}" and leaves the engine as it was.
std::optional<std::string> read_save_file(const std::filesystem::path &file, StoryEngine &engine);

} // namespace zanto
