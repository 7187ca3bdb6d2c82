// Gives a file that the player owns (the save) new contents in one step, flushed to the disk
// before it takes the old one's place, so a crash, a full disk or a failed write never leaves
// a half-written file and never costs the previous one.
#pragma once

#include "files/file_io.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zanto {

// Replaces the file's contents with text. A symbolic link is written through: the file it leads
// to is replaced, keeping its permission bits, and the link stays. Only a regular file (or
// nothing yet) is replaced: a folder, device, named pipe or socket at the end of the links is
// refused. On failure the old file is untouched, no temporary file is left, and the result is
// the system's description of the fault.
std::optional<std::string> replace_file_atomically(const std::filesystem::path &file,
                                                   std::string_view text,
                                                   const ChunkWriter &write_chunk = system_write);

// Creates the folders a file goes in; the reason when they cannot be made.
std::optional<std::string> make_parent_folders(const std::filesystem::path &file);

} // namespace zanto
