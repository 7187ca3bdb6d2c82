/*
 * Opens and reads files only after stat shows that the path names a regular file. fstat then
 * confirms that the opened descriptor is that same file, by device and inode. read_regular_file
 * builds on open_regular_file and reads in 64 KiB chunks. It rejects a file above max_bytes both
 * from its stated size and again as the bytes pile up.
 */
#include "files/regular_file.h"

#include "files/file_io.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>

namespace zanto {
namespace {

constexpr size_t READ_CHUNK_BYTES = size_t{1} << 16;
constexpr std::uintmax_t MEGABYTE = std::uintmax_t{1} << 20;

std::string system_fault() {
    return std::string("cannot be read (") + std::strerror(errno) + ")";
}

std::string size_text(std::uintmax_t bytes) {
    // Whole megabytes are shown in MB and anything else in bytes: 2097152 becomes "2 MB", while
    // 2097153 stays "2097153 bytes".
    if (bytes >= MEGABYTE && bytes % MEGABYTE == 0)
        return std::to_string(bytes / MEGABYTE) + " MB";
    return std::to_string(bytes) + " bytes";
}

std::string too_large(std::uintmax_t max_bytes) {
    return "is larger than " + size_text(max_bytes) + ", far more than this file ever holds";
}

// Why a file of this kind is not read; empty for a regular file.
std::string kind_fault(const struct stat &status) {
    if (S_ISDIR(status.st_mode))
        return "is a folder, not a file";
    if (!S_ISREG(status.st_mode))
        return "is not a regular file (a device, named pipe or socket is never read)";
    return "";
}

bool same_file(const struct stat &one, const struct stat &other) {
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

} // namespace

// Opening a device can act on it (rewind a tape, start a watchdog), so the kind is looked at
// before opening, and again on the open file in case another was put in its place meanwhile.
OpenedFile open_regular_file(const std::filesystem::path &path) {
    OpenedFile file;
    struct stat named {};
    if (::stat(path.c_str(), &named) != 0) {
        file.fault = system_fault();
        return file;
    }
    file.status = named;
    if (file.fault = kind_fault(named); !file.fault.empty())
        return file;
    // O_NONBLOCK keeps open from waiting on a writer if a named pipe appeared after the stat;
    // O_NOCTTY keeps a terminal from becoming the controlling one.
    file.descriptor =
        FileDescriptor(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!file.descriptor || ::fstat(file.descriptor.get(), &file.status) != 0)
        file.fault = system_fault();
    else if (!same_file(file.status, named))
        file.fault = "was replaced while it was opened";
    // On any fault the descriptor is closed, so an OpenedFile that tests false always carries a
    // non-empty fault.
    if (!file.fault.empty())
        file.descriptor.close();
    return file;
}

FileContents read_regular_file(const std::filesystem::path &path, std::uintmax_t max_bytes) {
    const OpenedFile file = open_regular_file(path);
    if (!file)
        return {"", file.fault};
    if (static_cast<std::uintmax_t>(file.status.st_size) > max_bytes)
        return {"", too_large(max_bytes)};
    FileContents contents;
    contents.bytes.reserve(static_cast<size_t>(file.status.st_size));
    std::array<char, READ_CHUNK_BYTES> chunk;
    for (;;) {
        const ssize_t count = read_some(file.descriptor.get(), chunk.data(), chunk.size());
        if (count < 0)
            return {"", system_fault()};
        if (count == 0)
            return contents;
        contents.bytes.append(chunk.data(), static_cast<size_t>(count));
        // The stated size can be out of date if the file grows, so the running total is checked as
        // well; a file of exactly max_bytes is accepted.
        if (contents.bytes.size() > max_bytes)
            return {"", too_large(max_bytes)};
    }
}

} // namespace zanto
