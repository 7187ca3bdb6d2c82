/*
 * Serves font files to SDL_ttf as read-only streams that copy from a memory mapping instead of
 * calling into the file. open_font_file opens the path as a regular file, then mapping_of, under a
 * mutex, hands back the mapping already kept for that path while its device, inode, size and
 * modification time still match, or maps the file afresh. Each stream gets a Reader holding a
 * share of the mapping and its own position, which the size, seek and read callbacks use. Closing
 * a stream deletes its Reader; the map keeps only weak pointers, so a mapping is unmapped when its
 * last stream closes.
 */
#include "canvas/font_file.h"

#include "files/regular_file.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include <sys/mman.h>

namespace zanto {
namespace {

// A whole font file mapped read-only, with the status it had when mapped.
class MappedFile {
public:
    MappedFile(const OpenedFile &file, void *bytes)
        : status_(file.status), bytes_(static_cast<const char *>(bytes)),
          size_(static_cast<std::size_t>(file.status.st_size)) {}
    // Runs when the last shared pointer to this mapping goes, whether it was held by the map's
    // latest entry or by older streams.
    ~MappedFile() { munmap(const_cast<char *>(bytes_), size_); }
    MappedFile(const MappedFile &) = delete;
    MappedFile &operator=(const MappedFile &) = delete;

    // Whether the file now open is the one mapped, unchanged.
    bool maps(const struct stat &now) const {
        return now.st_dev == status_.st_dev && now.st_ino == status_.st_ino &&
               now.st_size == status_.st_size && now.st_mtim.tv_sec == status_.st_mtim.tv_sec &&
               now.st_mtim.tv_nsec == status_.st_mtim.tv_nsec;
    }
    const char *bytes() const { return bytes_; }
    std::size_t size() const { return size_; }

private:
    struct stat status_; // the file's status when mapped
    const char *bytes_;  // the mapping
    std::size_t size_;   // its length: the whole file
};

// The mappings in use, by path; one goes away with the last stream over it.
std::mutex mappings_mutex;
std::map<std::string, std::weak_ptr<const MappedFile>> mappings;

std::shared_ptr<const MappedFile> mapping_of(const std::string &path, const OpenedFile &file) {
    std::lock_guard lock(mappings_mutex);
    // operator[] makes an empty entry for a new path; an expired entry, or one for a changed file,
    // is overwritten below while older streams keep their own mapping alive.
    std::weak_ptr<const MappedFile> &kept = mappings[path];
    if (auto shared = kept.lock(); shared && shared->maps(file.status)) {
        return shared;
    }
    // An empty file is never mapped, since mmap rejects a zero length, so it fails like a failed
    // mapping.
    void *bytes = file.status.st_size > 0
                      ? mmap(nullptr, static_cast<std::size_t>(file.status.st_size), PROT_READ,
                             MAP_PRIVATE, file.descriptor.get(), 0)
                      : MAP_FAILED;
    if (bytes == MAP_FAILED) {
        return nullptr;
    }
    auto shared = std::make_shared<const MappedFile>(file, bytes);
    kept = shared;
    return shared;
}

// Where a stream reads: its share of the mapping and its place in it.
struct Reader {
    std::shared_ptr<const MappedFile> file;
    Sint64 at = 0;
};

Reader &reader_of(SDL_RWops *stream) {
    return *static_cast<Reader *>(stream->hidden.unknown.data1);
}

Sint64 SDLCALL stream_size(SDL_RWops *stream) {
    return static_cast<Sint64>(reader_of(stream).file->size());
}

Sint64 SDLCALL stream_seek(SDL_RWops *stream, Sint64 offset, int whence) {
    Reader &reader = reader_of(stream);
    const Sint64 size = stream_size(stream);
    switch (whence) {
    case RW_SEEK_SET:
        // Every seek is clamped to [0, size]: with size 100, RW_SEEK_END with offset 20 lands at
        // 100.
        reader.at = std::clamp<Sint64>(offset, 0, size);
        return reader.at;
    case RW_SEEK_CUR:
        reader.at = std::clamp<Sint64>(reader.at + offset, 0, size);
        return reader.at;
    case RW_SEEK_END:
        reader.at = std::clamp<Sint64>(size + offset, 0, size);
        return reader.at;
    default:
        return SDL_SetError("unknown seek origin");
    }
}

size_t SDLCALL stream_read(SDL_RWops *stream, void *to, size_t size, size_t count) {
    Reader &reader = reader_of(stream);
    const auto left = static_cast<std::size_t>(stream_size(stream) - reader.at);
    // Only whole objects are copied: size 4, count 10 and 9 bytes left gives 2 objects, 8 bytes. A
    // size of 0 reads nothing and avoids dividing by zero.
    const std::size_t whole = size == 0 ? 0 : std::min(count, left / size);
    std::memcpy(to, reader.file->bytes() + reader.at, whole * size);
    reader.at += static_cast<Sint64>(whole * size);
    return whole;
}

size_t SDLCALL stream_write(SDL_RWops *, const void *, size_t, size_t) {
    SDL_SetError("a font file is read only");
    return 0;
}

int SDLCALL stream_close(SDL_RWops *stream) {
    // The Reader is reached through the stream, so it must be deleted before the stream is freed.
    delete &reader_of(stream);
    SDL_FreeRW(stream);
    return 0;
}

} // namespace

SDL_RWops *open_font_file(const std::string &path) {
    const OpenedFile file = open_regular_file(path);
    if (!file) {
        SDL_SetError("%s %s", path.c_str(), file.fault.c_str());
        return nullptr;
    }
    std::shared_ptr<const MappedFile> mapped = mapping_of(path, file);
    if (!mapped) {
        SDL_SetError("%s cannot be read", path.c_str());
        return nullptr;
    }
    SDL_RWops *stream = SDL_AllocRW();
    if (stream == nullptr) {
        return nullptr;
    }
    stream->type = SDL_RWOPS_UNKNOWN;
    stream->size = stream_size;
    stream->seek = stream_seek;
    stream->read = stream_read;
    stream->write = stream_write;
    stream->close = stream_close;
    stream->hidden.unknown.data1 = new Reader{std::move(mapped)};
    return stream;
}

} // namespace zanto
