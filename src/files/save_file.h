// The one save file: writing a story's record to it in one step, and reading it back for
// CONTINUE with the messages the player sees when that fails.
#pragma once

#include "engine/content.h"
#include "engine/save_record.h"
#include "files/atomic_file.h"
#include "files/folder_lock.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace zanto {

inline constexpr const char *SAVE_FILE_NAME = "savegame.json";
inline constexpr const char *NO_SAVE_MESSAGE = "No saved game found.";
// A save holds a few short lists and one table: a file this large is not one, and reading it
// would hold up the game for seconds.
inline constexpr std::uintmax_t MAX_SAVE_FILE_BYTES = std::uintmax_t{8} << 20;

// What reading the save file gave: the record, or the message that says why there is none.
struct SaveRead {
    std::optional<SaveRecord> record;
    std::string failure; // empty when the record was read
};

// Writes the record, creating the file's folders: "Could not save: {exc}" on failure, else
// nothing. Only a regular file, or nothing yet, is replaced; it keeps its permission bits.
std::optional<std::string> write_save_file(const std::filesystem::path &file,
                                           const SaveRecord &record,
                                           const ChunkWriter &write_chunk = system_write);

// Writes the record as above, once this game holds the lock on the save's folder (taken now
// when it is free): "Could not save: another copy of the game is saving in …" while another
// copy holds it.
std::optional<std::string> write_save_file(const std::filesystem::path &file,
                                           const SaveRecord &record, FolderLock &lock,
                                           const ChunkWriter &write_chunk = system_write);

// Reads and checks the save file: the record, or "No saved game found." or
// "Could not load save: {exc}".
SaveRead read_save_file(const std::filesystem::path &file);
// Reads and checks the save file as CONTINUE does: also refused when the record cannot continue
// this story.
SaveRead read_save_file(const std::filesystem::path &file, const GameData &story);

} // namespace zanto
