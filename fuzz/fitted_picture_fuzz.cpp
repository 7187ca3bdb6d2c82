// Feeds the fitted-background cache arbitrary copies of one picture. The first byte says how
// the copy is made: 'R' the rest is the whole copy; 'H' the rest follows the line naming the
// picture file the copy was made from, as every copy of it starts, so that the pixel line, the
// length and the checksum are reached; 'C' the same behind a pixel line with the rest's own
// checksum, so that the length decides; anything else makes the rest the pixels of a new copy,
// written by the cache and read back. A copy the reader accepts must give exactly the pixels
// that follow its header, and one it accepts must be one it holds.
#include "canvas/fitted_picture_cache.h"
#include "files/checksum.h"
#include "fuzz_support.h"

#include <cstring>

namespace {

namespace fs = std::filesystem;
using zanto::fuzz::require;

constexpr SDL_Point SIZE{8, 4};
constexpr Uint32 FORMAT = SDL_PIXELFORMAT_ARGB8888;
constexpr size_t PIXEL_BYTES = size_t{SIZE.x} * SIZE.y * 4;

struct Setting {
    zanto::fuzz::ScratchFolder scratch;
    fs::path source = scratch.write("picture.png", "the picture's file: only its identity counts");
    zanto::FittedPictureCache cache{scratch.path() / "cache"};
    std::string origin; // the start of every copy of source
};

zanto::SurfacePtr picture_of(std::string_view pixels) {
    zanto::SurfacePtr picture{SDL_CreateRGBSurfaceWithFormat(0, SIZE.x, SIZE.y, 32, FORMAT)};
    require(picture && static_cast<size_t>(picture->pitch) * SIZE.y == PIXEL_BYTES);
    auto *into = static_cast<char *>(picture->pixels);
    for (size_t i = 0; i < PIXEL_BYTES; ++i)
        into[i] = pixels.empty() ? '\0' : pixels[i % pixels.size()];
    return picture;
}

struct stat status_of(const fs::path &file) {
    struct stat status {};
    require(stat(file.c_str(), &status) == 0);
    return status;
}

// Keeps a first copy of source, to learn how every copy of it starts.
void learn_origin(Setting &setting) {
    require(setting.cache.store(setting.source, status_of(setting.source), *picture_of("")));
    const std::string copy = zanto::fuzz::file_bytes(setting.cache.copy_of(setting.source));
    setting.origin = copy.substr(0, copy.find("pixels "));
}

const Setting &setting() {
    static Setting made;
    static const bool learnt = (learn_origin(made), true);
    (void)learnt;
    return made;
}

std::string_view pixels_of(const SDL_Surface &picture) {
    return {static_cast<const char *>(picture.pixels), PIXEL_BYTES};
}

void check_copy(const Setting &setting, const std::string &copy) {
    std::ofstream(setting.cache.copy_of(setting.source), std::ios::binary | std::ios::trunc)
        << copy;
    const zanto::SurfacePtr picture = setting.cache.load(setting.source, FORMAT, SIZE);
    require(!picture || setting.cache.holds(setting.source, FORMAT, SIZE));
    if (picture) {
        require(picture->w == SIZE.x && picture->h == SIZE.y);
        require(copy.size() >= PIXEL_BYTES &&
                pixels_of(*picture) == std::string_view(copy).substr(copy.size() - PIXEL_BYTES));
    }
}

void check_round_trip(const Setting &setting, std::string_view pixels) {
    const zanto::SurfacePtr stored = picture_of(pixels);
    require(setting.cache.store(setting.source, status_of(setting.source), *stored));
    const zanto::SurfacePtr loaded = setting.cache.load(setting.source, FORMAT, SIZE);
    require(loaded && pixels_of(*loaded) == pixels_of(*stored));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size) {
    const Setting &given = setting();
    if (size == 0)
        return 0;
    const std::string rest(reinterpret_cast<const char *>(bytes) + 1, size - 1);
    switch (bytes[0]) {
    case 'R':
        check_copy(given, rest);
        break;
    case 'H':
        check_copy(given, given.origin + rest);
        break;
    case 'C':
        check_copy(given, given.origin + "pixels " + zanto::checksum_text(rest) + "\n" + rest);
        break;
    default:
        check_round_trip(given, rest);
    }
    return 0;
}
