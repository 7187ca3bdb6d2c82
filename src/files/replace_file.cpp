#include "files/replace_file.h"

#include "files/file_descriptor.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zanto {
namespace {

constexpr size_t TEMPORARY_SUFFIX_LENGTH = 6;
constexpr std::string_view NAME_LETTERS =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// Names are random, so a clash is rare; a folder where this many clash is under attack.
constexpr int NAME_TRIES = 64;

struct DirectoryCloser {
    void operator()(DIR *listing) const { closedir(listing); }
};

std::string system_fault(const std::filesystem::path &place) {
    return place.string() + ": " + std::strerror(errno);
}

// A fresh name for a temporary file of name. The letters come from the kernel, so two writers
// forked from one process never pick the same ones.
std::string temporary_name(const std::string &name) {
    unsigned char random[TEMPORARY_SUFFIX_LENGTH] = {};
    if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random))
        std::fill(std::begin(random), std::end(random), static_cast<unsigned char>(::getpid()));
    std::string result = "." + name + ".";
    for (const unsigned char byte : random)
        result.push_back(NAME_LETTERS[byte % NAME_LETTERS.size()]);
    return result;
}

// Removes one temporary file that a killed writer left: only a regular file, and only when no
// living writer holds its lock (the kernel drops the lock of a process that dies).
void remove_unless_held(int folder, const char *entry) {
    struct stat named {};
    if (fstatat(folder, entry, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode))
        return;
    const FileDescriptor file(
        openat(folder, entry, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat held {};
    if (!file || fstat(file.get(), &held) != 0 || held.st_dev != named.st_dev ||
        held.st_ino != named.st_ino || flock(file.get(), LOCK_EX | LOCK_NB) != 0)
        return;
    unlinkat(folder, entry, 0);
}

void sweep_leftovers(int folder, const std::string &name) {
    const int listing_descriptor = dup(folder);
    if (listing_descriptor < 0)
        return;
    const std::unique_ptr<DIR, DirectoryCloser> listing(fdopendir(listing_descriptor));
    if (!listing) {
        ::close(listing_descriptor);
        return;
    }
    while (const dirent *entry = readdir(listing.get()))
        if (is_temporary_of(entry->d_name, name))
            remove_unless_held(folder, entry->d_name);
}

// Creates a new temporary file of name in the folder and locks it. Between its creation and
// its lock another writer's sweep may have taken it; then another name is tried.
FileDescriptor create_temporary(int folder, const std::string &name, std::string &temporary) {
    for (int attempt = 0; attempt < NAME_TRIES; ++attempt) {
        temporary = temporary_name(name);
        FileDescriptor file(openat(folder, temporary.c_str(),
                                   O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!file && errno == EEXIST)
            continue;
        if (!file)
            return file;
        // A sweep that holds the lock is removing the file. A file system without locks
        // leaves it unlocked: it is written all the same.
        if (flock(file.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
            continue;
        struct stat status {};
        if (fstat(file.get(), &status) != 0 || status.st_nlink > 0)
            return file;
    }
    errno = EEXIST;
    return FileDescriptor{};
}

// Writes the new file. The lock stays on a copy of the descriptor until the rename, so that
// closing this one reports a failed write (as a network file system does only then) while no
// sweep can take the file.
bool write_new_file(FileDescriptor &file, std::span<const std::string_view> pieces,
                    const Replacement &how) {
    if (fchmod(file.get(), how.mode) != 0)
        return false;
    for (const std::string_view piece : pieces)
        if (!write_all(file.get(), piece, how.write_chunk))
            return false;
    if (how.flush && fsync(file.get()) != 0)
        return false;
    return file.close();
}

} // namespace

bool is_temporary_of(std::string_view entry, std::string_view name) {
    const size_t prefix = name.size() + 2;
    return entry.size() == prefix + TEMPORARY_SUFFIX_LENGTH && entry[0] == '.' &&
           entry.substr(1, name.size()) == name && entry[prefix - 1] == '.' &&
           std::all_of(entry.begin() + static_cast<std::ptrdiff_t>(prefix), entry.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

std::optional<std::string> replace_in_folder(const std::filesystem::path &folder,
                                             const std::string &name,
                                             std::span<const std::string_view> pieces,
                                             const Replacement &how) {
    const std::filesystem::path place = folder.empty() ? "." : folder;
    const FileDescriptor directory(open(place.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!directory)
        return system_fault(place);
    sweep_leftovers(directory.get(), name);
    std::string temporary;
    FileDescriptor file = create_temporary(directory.get(), name, temporary);
    if (!file)
        return system_fault(place / ("." + name + ".XXXXXX"));
    const FileDescriptor lock_keeper(dup(file.get()));
    std::optional<std::string> fault;
    if (!lock_keeper || !write_new_file(file, pieces, how))
        fault = system_fault(place / temporary);
    else if (renameat(directory.get(), temporary.c_str(), directory.get(), name.c_str()) != 0)
        fault = system_fault(place / name);
    if (fault) {
        unlinkat(directory.get(), temporary.c_str(), 0);
        return fault;
    }
    // The new file is in place; flushing the folder makes the rename itself durable, and a
    // failure there is no failed write.
    if (how.flush)
        fsync(directory.get());
    return std::nullopt;
}

} // namespace zanto
