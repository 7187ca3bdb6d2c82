// Gives a file new contents in one step: a flushed temporary file in the same folder takes its
// place, so a crash, a full disk or a failed write never leaves a half-written file and never
// costs the previous one.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace zanto {

// Writes bytes to an open file like write(2): the count written, or -1 with errno set.
using ChunkWriter = std::function<ssize_t(int fd, const char *bytes, size_t size)>;
// write(2) itself, retried when a signal interrupts it.
ssize_t system_write(int fd, const char *bytes, size_t size);

// Replaces the file's contents with text. A symbolic link is written through: the file it leads
// to is replaced and the link stays. Temporary files that earlier writes of the same file left
// when killed are removed first. On failure the old file is untouched, no temporary file is left,
// and the result is the system's description of the fault.
std::optional<std::string> replace_file_atomically(const std::filesystem::path &file,
                                                   std::string_view text,
                                                   const ChunkWriter &write_chunk = system_write);

} // namespace zanto
