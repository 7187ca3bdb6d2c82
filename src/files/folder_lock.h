// One running copy of the game's claim on the folder it saves in: an advisory lock (flock) on
// the folder itself. A second copy started on the same folder finds it claimed and plays on
// without saving, instead of the two overwriting each other's saves. The kernel drops the
// claim when its holder exits or crashes, so a killed game never leaves the folder claimed.
#pragma once

#include "files/file_descriptor.h"

#include <filesystem>
#include <optional>
#include <string>

namespace zanto {

class FolderLock {
public:
    // Claims the folder, letting go of any other folder claimed before, unless this process
    // holds it already. Nothing when it is held now, or when the folder cannot be opened
    // (writing there then fails with its own reason); the reason when another process holds
    // it.
    std::optional<std::string> claim(const std::filesystem::path &folder);
    // Whether this process holds the claim on folder.
    bool holds(const std::filesystem::path &folder) const { return lock_ && folder == folder_; }

private:
    std::filesystem::path folder_; // the folder claimed
    FileDescriptor lock_;          // the open folder carrying the lock, while held
};

} // namespace zanto
