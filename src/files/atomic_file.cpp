#include "files/atomic_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace zanto {
namespace {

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

} // namespace

ssize_t system_write(int fd, const char *bytes, size_t size) {
    ssize_t written;
    do
        written = write(fd, bytes, size);
    while (written < 0 && errno == EINTR);
    return written;
}

std::optional<std::string> replace_file_atomically(const std::filesystem::path &file,
                                                   std::string_view text,
                                                   const ChunkWriter &write_chunk) {
    const std::filesystem::path folder =
        file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    std::string temporary = (folder / ("." + file.filename().string() + ".XXXXXX")).string();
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
