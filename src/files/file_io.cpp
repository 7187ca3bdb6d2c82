/*
 * Wraps read(2) and write(2) so that calls interrupted by a signal are retried and partial
 * transfers carry on until the whole buffer is done, or until a real error or the end of the file
 * stops them.
 */
#include "files/file_io.h"

#include <cerrno>
#include <unistd.h>

namespace zanto {

ssize_t system_write(int fd, const char *bytes, size_t size) {
    ssize_t written;
    do
        written = ::write(fd, bytes, size);
    while (written < 0 && errno == EINTR);
    return written;
}

bool write_all(int fd, std::string_view bytes, const ChunkWriter &write_chunk) {
    while (!bytes.empty()) {
        const ssize_t written = write_chunk(fd, bytes.data(), bytes.size());
        if (written < 0)
            return false;
        if (written == 0) {
            errno = EIO; // no progress and no error: never loop forever on it
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

ssize_t read_some(int fd, void *into, size_t size) {
    ssize_t count;
    do
        count = ::read(fd, into, size);
    while (count < 0 && errno == EINTR);
    return count;
}

bool read_exactly(int fd, void *into, size_t size) {
    auto *bytes = static_cast<char *>(into);
    while (size > 0) {
        const ssize_t count = read_some(fd, bytes, size);
        // Zero means the file ended before size bytes arrived; that returns false without this
        // call setting errno.
        if (count <= 0)
            return false;
        bytes += count;
        size -= static_cast<size_t>(count);
    }
    return true;
}

bool at_end(int fd) {
    char byte;
    // A byte that is there is consumed, not put back; a failed read (-1) also counts as not at the
    // end.
    return read_some(fd, &byte, 1) == 0;
}

} // namespace zanto
