#include "files/atomic_file.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace zanto {
namespace {

constexpr int MAX_LINK_HOPS = 40;             // as many as the system itself follows
constexpr size_t TEMPORARY_SUFFIX_LENGTH = 6; // the XXXXXX that mkostemp fills in

std::string system_fault(const std::filesystem::path &place) {
    return place.string() + ": " + std::strerror(errno);
}

// Writes all of a text to an open file and flushes it to the disk.
bool write_fully(int fd, std::string_view text, const ChunkWriter &write_chunk) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t written = write_chunk(fd, text.data() + done, text.size() - done);
        if (written < 0)
            return false;
        if (written == 0) {
            errno = EIO; // no progress and no error: never loop forever on it
            return false;
        }
        done += static_cast<size_t>(written);
    }
    return fsync(fd) == 0;
}

// Makes a finished rename durable; the new file is already in place, so a failure here is
// not a failed save.
void flush_folder(const std::filesystem::path &folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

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

// Whether a folder entry is a temporary file that a save of this file left when it was killed
// between creating it and renaming it: the name mkostemp gives, "." name "." and six letters or
// digits.
bool is_leftover_of(const std::string &entry, const std::string &name) {
    const std::string prefix = "." + name + ".";
    return entry.size() == prefix.size() + TEMPORARY_SUFFIX_LENGTH && entry.starts_with(prefix) &&
           std::all_of(entry.begin() + static_cast<std::ptrdiff_t>(prefix.size()), entry.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// Removes what earlier killed saves of the file left, so that at most one such file is ever
// there (the one of a save killed after this sweep).
void sweep_leftovers(const std::filesystem::path &folder, const std::string &name) {
    std::error_code error;
    std::filesystem::directory_iterator entry(folder, error);
    for (; !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
        std::error_code ignored;
        if (is_leftover_of(entry->path().filename().string(), name) &&
            entry->is_regular_file(ignored))
            std::filesystem::remove(entry->path(), ignored);
    }
}

} // namespace

ssize_t system_write(int fd, const char *bytes, size_t size) {
    ssize_t written;
    do
        written = write(fd, bytes, size);
    while (written < 0 && errno == EINTR);
    return written;
}

std::optional<std::string> replace_file_atomically(const std::filesystem::path &path,
                                                   std::string_view text,
                                                   const ChunkWriter &write_chunk) {
    std::error_code error;
    const std::filesystem::path file = written_file(path, error);
    if (error)
        return path.string() + ": " + error.message();
    const std::filesystem::path folder =
        file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    const std::string name = file.filename().string();
    sweep_leftovers(folder, name);
    std::string temporary = (folder / ("." + name + ".XXXXXX")).string();
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return system_fault(temporary);
    std::optional<std::string> fault;
    if (!write_fully(fd, text, write_chunk))
        fault = system_fault(temporary);
    if (close(fd) != 0 && !fault)
        fault = system_fault(temporary);
    if (!fault && rename(temporary.c_str(), file.c_str()) != 0)
        fault = system_fault(file);
    if (fault) {
        unlink(temporary.c_str());
        return fault;
    }
    flush_folder(folder);
    return std::nullopt;
}

} // namespace zanto
