/*
 * Takes a non-blocking exclusive flock on the save folder itself, through a descriptor kept open
 * in the lock object. It reports a refusal only when another process already holds the lock.
 */
#include "files/folder_lock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>

namespace zanto {

std::optional<std::string> FolderLock::claim(const std::filesystem::path &folder) {
    if (holds(folder))
        return std::nullopt;
    // The earlier claim is let go before any new attempt, so a failed claim leaves nothing held.
    lock_.close();
    const std::filesystem::path place = folder.empty() ? "." : folder;
    FileDescriptor opened(open(place.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!opened)
        return std::nullopt;
    if (flock(opened.get(), LOCK_EX | LOCK_NB) == 0) {
        folder_ = folder;
        lock_ = std::move(opened);
        return std::nullopt;
    }
    if (errno == EWOULDBLOCK)
        return "another copy of the game is saving in " + place.string() +
               "; this one plays on without saving";
    return std::nullopt; // a file system without locks: saving goes on unguarded
}

} // namespace zanto
