#include "canvas/backgrounds.h"

#include "files/regular_file.h"
#include "files/shared_library.h"

#include <SDL2/SDL_image.h>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>

namespace zanto {
namespace {

constexpr std::array<unsigned char, 8> PNG_SIGNATURE{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// The signature, then the first chunk, which must be the header: length, type, width, height.
constexpr std::size_t PNG_HEADER_BYTES = 24;
constexpr std::size_t IHDR_TYPE_AT = 12, WIDTH_AT = 16, HEIGHT_AT = 20;

std::uint32_t big_endian(const unsigned char *bytes) {
    return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 |
           std::uint32_t{bytes[2]} << 8 | std::uint32_t{bytes[3]};
}

const char *const DARK_SCREENS = "; the screens that use it are dark";

constexpr const char *IMAGE_LIBRARY_FILE = "libSDL2_image-2.0.so.0";
using PngDecoder = decltype(&IMG_LoadTyped_RW);

// SDL2_image's PNG decoder, opened when a background is first decoded rather than by the
// loader at every start: with the fitted copies kept, most starts never decode one. Null, with
// SDL's error set, when the library cannot be loaded.
PngDecoder png_decoder() {
    static const PngDecoder decoder = [] {
        PngDecoder function = nullptr;
        void *library = open_shared_library(IMAGE_LIBRARY_FILE);
        return library != nullptr && look_up(library, "IMG_LoadTyped_RW", function) ? function
                                                                                    : nullptr;
    }();
    if (decoder == nullptr) {
        SDL_SetError("%s cannot be loaded", IMAGE_LIBRARY_FILE);
    }
    return decoder;
}

// An open picture file: only a regular file, so that a named pipe can never hold the game.
class PictureFile {
public:
    explicit PictureFile(const std::filesystem::path &file) {
        OpenedFile opened = open_regular_file(file);
        if (!opened) {
            // Whatever else is there, folder or pipe, is named alike.
            const bool other_kind = opened.status.st_mode != 0 && !S_ISREG(opened.status.st_mode);
            fault_ = other_kind ? "it is not a regular file" : "it " + opened.fault;
            return;
        }
        status_ = opened.status;
        stream_ = fdopen(opened.descriptor.get(), "rb");
        if (!stream_) {
            fault_ = std::strerror(errno);
            return;
        }
        opened.descriptor.release(); // the stream closes it now
    }
    ~PictureFile() {
        if (stream_) {
            std::fclose(stream_);
        }
    }
    PictureFile(const PictureFile &) = delete;
    PictureFile &operator=(const PictureFile &) = delete;

    // Why the file cannot be read as a background; empty when its header is fine.
    std::string check_header() {
        if (!stream_) {
            return fault_;
        }
        std::array<unsigned char, PNG_HEADER_BYTES> header{};
        const std::size_t count = std::fread(header.data(), 1, header.size(), stream_);
        std::rewind(stream_);
        const std::optional<PictureSize> size = png_size(header.data(), count);
        if (!size) {
            return "it is not a PNG picture";
        }
        if (size->width > MAX_BACKGROUND_WIDTH || size->height > MAX_BACKGROUND_HEIGHT) {
            return "it is " + std::to_string(size->width) + " x " + std::to_string(size->height) +
                   " pixels, more than the " + std::to_string(MAX_BACKGROUND_WIDTH) + " x " +
                   std::to_string(MAX_BACKGROUND_HEIGHT) + " a background may have";
        }
        return {};
    }

    // What the open file is: which file was decoded, for the cache's copy of it.
    const struct stat &status() const { return status_; }

    // Decodes the PNG picture; null with SDL_image's reason when it cannot.
    SurfacePtr decode() {
        const PngDecoder load = png_decoder();
        SDL_RWops *source = load ? SDL_RWFromFP(stream_, SDL_FALSE) : nullptr;
        if (!source) {
            return nullptr;
        }
        return SurfacePtr{load(source, 1, "PNG")};
    }

private:
    FILE *stream_ = nullptr;
    struct stat status_ {}; // the open file's status
    std::string fault_;     // why the file could not be opened
};

// The picture in a surface laid out exactly like the canvas, smoothly (bilinearly) scaled to
// the canvas size; null when SDL cannot.
SurfacePtr fit_to_canvas(SDL_Surface *picture, Uint32 format, SDL_Point size) {
    SurfacePtr converted{SDL_ConvertSurfaceFormat(picture, format, 0)};
    SurfacePtr fitted{SDL_CreateRGBSurfaceWithFormat(0, size.x, size.y, 32, format)};
    if (!converted || !fitted) {
        return nullptr;
    }
    SDL_SetSurfaceBlendMode(converted.get(), SDL_BLENDMODE_NONE);
    SDL_SetSurfaceBlendMode(fitted.get(), SDL_BLENDMODE_NONE);
    const bool copied =
        converted->w == size.x && converted->h == size.y
            ? SDL_BlitSurface(converted.get(), nullptr, fitted.get(), nullptr) == 0
            : SDL_SoftStretchLinear(converted.get(), nullptr, fitted.get(), nullptr) == 0;
    return copied ? std::move(fitted) : nullptr;
}

} // namespace

std::optional<PictureSize> png_size(const unsigned char *bytes, std::size_t count) {
    if (count < PNG_HEADER_BYTES ||
        std::memcmp(bytes, PNG_SIGNATURE.data(), PNG_SIGNATURE.size()) != 0 ||
        std::memcmp(bytes + IHDR_TYPE_AT, "IHDR", 4) != 0) {
        return std::nullopt;
    }
    return PictureSize{big_endian(bytes + WIDTH_AT), big_endian(bytes + HEIGHT_AT)};
}

Backgrounds::Backgrounds(const std::filesystem::path &folder, std::span<const char *const> names,
                         Uint32 format, SDL_Point canvas_size, FittedPictureCache cache,
                         Report report)
    : format_(format), canvas_size_(canvas_size), cache_(std::move(cache)),
      report_(std::move(report)) {
    for (const char *name : names) {
        std::filesystem::path file = folder / (std::string{name} + ".png");
        std::error_code unreadable;
        if (!std::filesystem::exists(file, unreadable)) {
            continue;
        }
        Picture &picture = pictures_[name];
        picture.file = std::move(file);
        if (const std::string fault = PictureFile(picture.file).check_header(); !fault.empty()) {
            refuse(picture, fault);
        }
    }
}

const SDL_Surface *Backgrounds::get(std::string_view name) {
    const auto found = pictures_.find(name);
    if (found == pictures_.end()) {
        return nullptr;
    }
    Picture &picture = found->second;
    if (!picture.image && picture.state != State::refused) {
        bring_in(picture);
    }
    let_go_of_others(picture);
    return picture.image.get();
}

bool Backgrounds::load_next() {
    for (auto &[name, picture] : pictures_) {
        if (picture.state != State::waiting) {
            continue;
        }
        if (cache_.holds(picture.file, format_, canvas_size_)) {
            picture.state = State::on_disk;
            continue;
        }
        decode(picture);
        if (picture.state == State::on_disk) {
            picture.image.reset();
        }
        return true;
    }
    return false;
}

void Backgrounds::prefetch(std::string_view name) {
    const auto found = pictures_.find(name);
    if (found == pictures_.end() || found->second.state != State::waiting ||
        found->second.fetched.valid()) {
        return;
    }
    // The thread has copies of its own of all it reads, so these backgrounds may move meanwhile.
    found->second.fetched = std::async(
        std::launch::async, [cache = cache_, file = found->second.file, format = format_,
                             size = canvas_size_] { return cache.load(file, format, size); });
}

void Backgrounds::bring_in(Picture &picture) {
    if (picture.fetched.valid()) {
        picture.image = picture.fetched.get();
    }
    // A copy read ahead may have been missing then, and kept since.
    if (!picture.image) {
        picture.image = cache_.load(picture.file, format_, canvas_size_);
    }
    if (picture.image) {
        picture.state = State::on_disk;
        return;
    }
    decode(picture);
}

void Backgrounds::decode(Picture &picture) {
    // A copy being read ahead is older than the one this decoding keeps: it is let go of.
    if (picture.fetched.valid()) {
        picture.fetched.get();
    }
    // The file is checked again as it is opened: it may have changed since start-up.
    PictureFile file(picture.file);
    if (const std::string fault = file.check_header(); !fault.empty()) {
        return refuse(picture, fault);
    }
    const struct stat decoded_from = file.status();
    if (SurfacePtr decoded = file.decode()) {
        picture.image = fit_to_canvas(decoded.get(), format_, canvas_size_);
    } else {
        return refuse(picture, std::string{"it cannot be decoded: "} + SDL_GetError());
    }
    if (!picture.image) {
        return refuse(picture, std::string{"it cannot be fitted to the canvas: "} + SDL_GetError());
    }
    picture.state = cache_.store(picture.file, decoded_from, *picture.image.get())
                        ? State::on_disk
                        : State::in_memory;
}

void Backgrounds::let_go_of_others(const Picture &shown) {
    for (auto &[name, picture] : pictures_) {
        if (&picture != &shown && picture.state == State::on_disk) {
            picture.image.reset();
        }
    }
}

void Backgrounds::refuse(Picture &picture, const std::string &why) {
    picture.state = State::refused;
    picture.image.reset();
    if (report_) {
        report_("The background " + picture.file.string() + " is refused: " + why + DARK_SCREENS);
    }
}

} // namespace zanto
