#include "canvas/fitted_picture_cache.h"

#include <cerrno>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string_view>
#include <utility>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace zanto {
namespace {

// A copy is this header, padded so that the pixels start on an aligned address when the copy
// is mapped, then the pixels row after row with no padding.
constexpr std::string_view FORMAT_LINE = "zanto fitted picture 2\n";
constexpr std::size_t BYTES_PER_PIXEL = 4;
constexpr std::size_t PIXELS_ALIGNMENT = 64;

// An open file descriptor, closed when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int number = -1) : number_(number) {}
    ~Descriptor() {
        if (number_ >= 0) {
            ::close(number_);
        }
    }
    Descriptor(Descriptor &&other) noexcept : number_(other.number_) { other.number_ = -1; }
    Descriptor &operator=(Descriptor &&) = delete;
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;

    int get() const { return number_; }
    bool open() const { return number_ >= 0; }
    // Closes the file now; false when closing reports a write that failed.
    bool close() {
        const bool closed = ::close(number_) == 0;
        number_ = -1;
        return closed;
    }

private:
    int number_;
};

// Everything a copy must say about the file it came from and the layout it was fitted to. The
// change time moves whenever the file is written or replaced, even by a tool that keeps the
// modification time.
std::string header_for(const std::filesystem::path &source, const struct stat &status,
                       Uint32 format, SDL_Point size) {
    std::ostringstream text;
    text << FORMAT_LINE << source.string() << '\n'
         << status.st_dev << ' ' << status.st_ino << ' ' << status.st_size << ' '
         << status.st_mtim.tv_sec << '.' << status.st_mtim.tv_nsec << ' ' << status.st_ctim.tv_sec
         << '.' << status.st_ctim.tv_nsec << ' ' << size.x << 'x' << size.y << ' ' << format
         << '\n';
    std::string header = text.str();
    header.resize((header.size() + PIXELS_ALIGNMENT - 1) / PIXELS_ALIGNMENT * PIXELS_ALIGNMENT,
                  '\n');
    return header;
}

std::size_t row_bytes(SDL_Point size) {
    return static_cast<std::size_t>(size.x) * BYTES_PER_PIXEL;
}

bool read_exactly(int file, void *into, std::size_t count) {
    auto *bytes = static_cast<char *>(into);
    while (count > 0) {
        const ssize_t got = ::read(file, bytes, count);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return false;
        }
        bytes += got;
        count -= static_cast<std::size_t>(got);
    }
    return true;
}

bool write_all(int file, const void *from, std::size_t count) {
    const auto *bytes = static_cast<const char *>(from);
    while (count > 0) {
        const ssize_t put = ::write(file, bytes, count);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            return false;
        }
        bytes += put;
        count -= static_cast<std::size_t>(put);
    }
    return true;
}

Uint8 *row_of(const SDL_Surface &surface, int y) {
    return static_cast<Uint8 *>(surface.pixels) + static_cast<std::size_t>(y) * surface.pitch;
}

// The copy of source opened and read past its header, when the header matches the file as it
// is now and the copy has exactly the length its pixels need; closed otherwise. Only a regular
// file is opened, so that nothing planted in the folder can hold the game.
Descriptor open_matching(const std::filesystem::path &copy, const std::filesystem::path &source,
                         Uint32 format, SDL_Point size) {
    struct stat source_status {};
    if (copy.empty() || ::stat(source.c_str(), &source_status) != 0) {
        return Descriptor{};
    }
    const std::string header = header_for(source, source_status, format, size);
    Descriptor file{::open(copy.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    struct stat copy_status {};
    if (!file.open() || ::fstat(file.get(), &copy_status) != 0 || !S_ISREG(copy_status.st_mode) ||
        static_cast<std::size_t>(copy_status.st_size) !=
            header.size() + row_bytes(size) * static_cast<std::size_t>(size.y)) {
        return Descriptor{};
    }
    std::string found(header.size(), '\0');
    if (!read_exactly(file.get(), found.data(), found.size()) || found != header) {
        return Descriptor{};
    }
    return file;
}

bool write_copy(int file, const std::string &header, const SDL_Surface &fitted) {
    if (!write_all(file, header.data(), header.size())) {
        return false;
    }
    for (int y = 0; y < fitted.h; ++y) {
        if (!write_all(file, row_of(fitted, y), row_bytes({fitted.w, fitted.h}))) {
            return false;
        }
    }
    return true;
}

} // namespace

FittedPictureCache::FittedPictureCache(std::filesystem::path folder) : folder_(std::move(folder)) {}

std::filesystem::path FittedPictureCache::copy_of(const std::filesystem::path &source) const {
    if (folder_.empty()) {
        return {};
    }
    // Two data folders may hold pictures of one name: the full path tells them apart.
    std::ostringstream name;
    name << source.stem().string() << '-' << std::hex
         << std::hash<std::string>{}(source.lexically_normal().string()) << ".pixels";
    return folder_ / name.str();
}

FittedPicture::FittedPicture(void *mapping, std::size_t length, SurfacePtr surface)
    : mapping_(mapping), length_(length), surface_(std::move(surface)) {}

FittedPicture::FittedPicture(FittedPicture &&other) noexcept
    : mapping_(std::exchange(other.mapping_, nullptr)), length_(std::exchange(other.length_, 0)),
      surface_(std::move(other.surface_)) {}

FittedPicture &FittedPicture::operator=(FittedPicture &&other) noexcept {
    if (this != &other) {
        release();
        mapping_ = std::exchange(other.mapping_, nullptr);
        length_ = std::exchange(other.length_, 0);
        surface_ = std::move(other.surface_);
    }
    return *this;
}

FittedPicture::~FittedPicture() {
    release();
}

void FittedPicture::release() {
    surface_.reset(); // before the pixels it points into go
    if (mapping_) {
        ::munmap(mapping_, length_);
        mapping_ = nullptr;
    }
}

// Copies are only ever replaced by renaming a whole new file over them, never rewritten in
// place, so a mapped copy keeps all its pages for as long as the game shows it.
FittedPicture FittedPictureCache::load(const std::filesystem::path &source, Uint32 format,
                                       SDL_Point size) const {
    Descriptor file = open_matching(copy_of(source), source, format, size);
    struct stat status {};
    if (!file.open() || ::fstat(file.get(), &status) != 0) {
        return {};
    }
    const auto length = static_cast<std::size_t>(status.st_size);
    void *mapping = ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE | MAP_POPULATE, file.get(), 0);
    if (mapping == MAP_FAILED) {
        return {};
    }
    const std::size_t header_bytes = length - row_bytes(size) * static_cast<std::size_t>(size.y);
    SurfacePtr surface{
        SDL_CreateRGBSurfaceWithFormatFrom(static_cast<char *>(mapping) + header_bytes, size.x,
                                           size.y, 32, static_cast<int>(row_bytes(size)), format)};
    if (!surface) {
        ::munmap(mapping, length);
        return {};
    }
    SDL_SetSurfaceBlendMode(surface.get(), SDL_BLENDMODE_NONE);
    return FittedPicture(mapping, length, std::move(surface));
}

bool FittedPictureCache::holds(const std::filesystem::path &source, Uint32 format,
                               SDL_Point size) const {
    return open_matching(copy_of(source), source, format, size).open();
}

bool FittedPictureCache::store(const std::filesystem::path &source, const struct stat &decoded_from,
                               const SDL_Surface &fitted) const {
    const std::filesystem::path copy = copy_of(source);
    if (copy.empty()) {
        return false;
    }
    std::error_code failed;
    std::filesystem::create_directories(folder_, failed);
    if (failed) {
        return false;
    }
    // Written whole beside the copy and renamed over it, so a reader never sees half a file.
    std::filesystem::path partial = copy;
    partial += "." + std::to_string(::getpid()) + ".tmp";
    Descriptor file{
        ::open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644)};
    if (!file.open()) {
        return false;
    }
    const std::string header =
        header_for(source, decoded_from, fitted.format->format, {fitted.w, fitted.h});
    const bool written = write_copy(file.get(), header, fitted) && file.close() &&
                         ::rename(partial.c_str(), copy.c_str()) == 0;
    if (!written) {
        std::filesystem::remove(partial, failed);
    }
    return written;
}

} // namespace zanto
