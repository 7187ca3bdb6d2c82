#include "canvas/fitted_picture_cache.h"

#include "files/checksum.h"
#include "files/file_io.h"
#include "files/regular_file.h"
#include "files/replace_file.h"

#include <functional>
#include <sstream>
#include <string_view>
#include <utility>

namespace zanto {
namespace {

// A copy is this header, then the pixels row after row with no padding.
constexpr std::string_view FORMAT_LINE = "zanto fitted picture 3\n";
constexpr std::string_view PIXELS_LINE = "pixels ";
constexpr std::size_t PIXELS_LINE_BYTES = PIXELS_LINE.size() + CHECKSUM_DIGITS + 1;
constexpr std::size_t BYTES_PER_PIXEL = 4;

// Everything a copy must say about the file it came from and the layout it was fitted to. The
// change time moves whenever the file is written or replaced, even by a tool that keeps the
// modification time. The line with the pixels' checksum follows it.
std::string origin_of(const std::filesystem::path &source, const struct stat &status, Uint32 format,
                      SDL_Point size) {
    std::ostringstream text;
    text << FORMAT_LINE << source.string() << '\n'
         << status.st_dev << ' ' << status.st_ino << ' ' << status.st_size << ' '
         << status.st_mtim.tv_sec << '.' << status.st_mtim.tv_nsec << ' ' << status.st_ctim.tv_sec
         << '.' << status.st_ctim.tv_nsec << ' ' << size.x << 'x' << size.y << ' ' << format
         << '\n';
    return text.str();
}

std::size_t pixel_bytes(SDL_Point size) {
    return static_cast<std::size_t>(size.x) * static_cast<std::size_t>(size.y) * BYTES_PER_PIXEL;
}

// A copy opened and read past the line that names its origin, with the checksum its pixels
// must have; closed when the copy is of another file or layout, or of the wrong length. Only a
// regular file is opened, so that nothing planted in the folder can hold the game.
struct OpenedCopy {
    OpenedFile file;
    std::string pixels_checksum;
};

OpenedCopy open_matching(const std::filesystem::path &copy, const std::filesystem::path &source,
                         Uint32 format, SDL_Point size) {
    struct stat source_status {};
    if (copy.empty() || ::stat(source.c_str(), &source_status) != 0) {
        return {};
    }
    const std::string origin = origin_of(source, source_status, format, size);
    OpenedCopy opened{open_regular_file(copy), {}};
    const int file = opened.file.descriptor.get();
    std::string found(origin.size() + PIXELS_LINE_BYTES, '\0');
    if (!opened.file ||
        static_cast<std::size_t>(opened.file.status.st_size) != found.size() + pixel_bytes(size) ||
        !read_exactly(file, found.data(), found.size()) || !found.starts_with(origin) ||
        found.compare(origin.size(), PIXELS_LINE.size(), PIXELS_LINE) != 0 ||
        found.back() != '\n') {
        return {};
    }
    opened.pixels_checksum = found.substr(origin.size() + PIXELS_LINE.size(), CHECKSUM_DIGITS);
    return opened;
}

std::string_view pixels_of(const SDL_Surface &surface) {
    return {static_cast<const char *>(surface.pixels), pixel_bytes({surface.w, surface.h})};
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

SurfacePtr FittedPictureCache::load(const std::filesystem::path &source, Uint32 format,
                                    SDL_Point size) const {
    const OpenedCopy copy = open_matching(copy_of(source), source, format, size);
    if (!copy.file) {
        return nullptr;
    }
    SurfacePtr picture{SDL_CreateRGBSurfaceWithFormat(0, size.x, size.y, 32, format)};
    const int file = copy.file.descriptor.get();
    if (!picture || static_cast<std::size_t>(picture->pitch) != size.x * BYTES_PER_PIXEL ||
        !read_exactly(file, picture->pixels, pixel_bytes(size)) || !at_end(file) ||
        checksum_text(pixels_of(*picture)) != copy.pixels_checksum) {
        return nullptr;
    }
    SDL_SetSurfaceBlendMode(picture.get(), SDL_BLENDMODE_NONE);
    return picture;
}

bool FittedPictureCache::holds(const std::filesystem::path &source, Uint32 format,
                               SDL_Point size) const {
    return static_cast<bool>(open_matching(copy_of(source), source, format, size).file);
}

bool FittedPictureCache::store(const std::filesystem::path &source, const struct stat &decoded_from,
                               const SDL_Surface &fitted) const {
    const std::filesystem::path copy = copy_of(source);
    if (copy.empty() || static_cast<std::size_t>(fitted.pitch) !=
                            static_cast<std::size_t>(fitted.w) * BYTES_PER_PIXEL) {
        return false;
    }
    std::error_code failed;
    std::filesystem::create_directories(folder_, failed);
    if (failed) {
        return false;
    }
    const std::string_view pixels = pixels_of(fitted);
    const std::string header =
        origin_of(source, decoded_from, fitted.format->format, {fitted.w, fitted.h}) +
        std::string(PIXELS_LINE) + checksum_text(pixels) + '\n';
    const std::string_view pieces[] = {header, pixels};
    // A copy lost in a crash is only decoded again, so it is not flushed to the disk.
    return !replace_in_folder(folder_, copy.filename().string(), pieces, {0600, false});
}

} // namespace zanto
