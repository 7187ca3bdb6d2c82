// Opening and reading files that the player, a story author or another program may have put
// anything in place of. Only a regular file is ever read: it is opened without waiting for a
// writer (a named pipe would block forever) and checked before a byte is read, so no pipe,
// socket or device such as /dev/zero can hold or flood the game; whole-file reads are bounded.
#pragma once

#include "files/file_descriptor.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace zanto {

// A file opened for reading: its descriptor and what it is, or why it could not be opened.
struct OpenedFile {
    FileDescriptor descriptor; // open when the file is a regular file
    struct stat status {};     // the file's status, when it could be looked at
    std::string fault;         // empty when opened; else e.g. "is a folder, not a file"

    explicit operator bool() const { return static_cast<bool>(descriptor); }
};

// Opens path for reading when it is a regular file, following symbolic links. Anything else
// is never opened at all.
OpenedFile open_regular_file(const std::filesystem::path &path);

// A whole file's bytes, or why they could not be read.
struct FileContents {
    std::string bytes;
    std::string fault; // empty when read
};

// Reads a whole regular file of at most max_bytes. The size is checked before and while
// reading, as the file may grow meanwhile.
FileContents read_regular_file(const std::filesystem::path &path, std::uintmax_t max_bytes);

} // namespace zanto
