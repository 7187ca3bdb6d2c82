// Gives a file in a folder new contents in one step: a temporary file beside it is written
// whole, then renamed over it, so a reader never sees half a file and a failed write (a full
// disk, a killed process) never costs the old one. The temporary file is created afresh with a
// random name (never through a link or an existing file planted at that name) and locked while
// it is written, so that the sweep of another writer leaves it alone; what killed writers left
// is swept by the next write of the same file.
#pragma once

#include "files/file_io.h"

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace zanto {

// How the new file is written.
struct Replacement {
    mode_t mode = 0600;                     // its permission bits
    bool flush = true;                      // on the disk before it takes the old one's place
    ChunkWriter write_chunk = system_write; // how its bytes are written
};

// Replaces folder/name with the pieces, one after the other. Whatever is at name (a file, a
// link, a hard link to some other file) is replaced, never written through. On failure the old
// file is untouched, no temporary file is left, and the result is the system's description of
// the fault.
std::optional<std::string> replace_in_folder(const std::filesystem::path &folder,
                                             const std::string &name,
                                             std::span<const std::string_view> pieces,
                                             const Replacement &how = {});

// Whether a folder entry is a temporary file that a write of name makes: "." name "." and six
// letters or digits.
bool is_temporary_of(std::string_view entry, std::string_view name);

} // namespace zanto
