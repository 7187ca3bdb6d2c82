#include "files/atomic_file.h"

#include "files/replace_file.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace zanto {
namespace {

constexpr int MAX_LINK_HOPS = 40;      // as many as the system itself follows
constexpr mode_t NEW_FILE_MODE = 0600; // a new save is the player's alone
constexpr mode_t PERMISSION_BITS = 0777;

// The file that a write to path lands in: path itself, or the end of its chain of symbolic
// links, so that replacing it keeps the links (a save linked into a synced folder stays there).
std::filesystem::path written_file(std::filesystem::path path, std::error_code &error) {
    for (int hop = 0; hop < MAX_LINK_HOPS; ++hop) {
        if (!std::filesystem::is_symlink(path, error)) {
            error.clear(); // a file that is not there yet is written where the path says
            return path;
        }
        const std::filesystem::path target = std::filesystem::read_symlink(path, error);
        if (error)
            return path;
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    error = std::make_error_code(std::errc::too_many_symbolic_link_levels);
    return path;
}

// The permission bits the new file takes: those of the regular file it replaces, or those of a
// new file when there is none. Anything else is refused with the reason.
std::optional<std::string> mode_to_replace(const std::filesystem::path &file, mode_t &mode) {
    struct stat status {};
    if (lstat(file.c_str(), &status) != 0) {
        if (errno == ENOENT) {
            mode = NEW_FILE_MODE;
            return std::nullopt;
        }
        return file.string() + ": " + std::strerror(errno);
    }
    if (S_ISDIR(status.st_mode))
        return file.string() + ": " + std::strerror(EISDIR);
    if (!S_ISREG(status.st_mode))
        return file.string() +
               ": is not a regular file (a device, named pipe or socket is never replaced)";
    mode = status.st_mode & PERMISSION_BITS;
    return std::nullopt;
}

} // namespace

std::optional<std::string> replace_file_atomically(const std::filesystem::path &path,
                                                   std::string_view text,
                                                   const ChunkWriter &write_chunk) {
    std::error_code error;
    const std::filesystem::path file = written_file(path, error);
    if (error)
        return path.string() + ": " + error.message();
    Replacement how{NEW_FILE_MODE, true, write_chunk};
    if (auto refusal = mode_to_replace(file, how.mode))
        return refusal;
    const std::string_view pieces[] = {text};
    return replace_in_folder(file.parent_path(), file.filename().string(), pieces, how);
}

std::optional<std::string> make_parent_folders(const std::filesystem::path &file) {
    if (!file.has_parent_path())
        return std::nullopt;
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    if (error)
        return file.parent_path().string() + ": " + error.message();
    return std::nullopt;
}

} // namespace zanto
