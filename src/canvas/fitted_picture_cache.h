// Background pictures already fitted to the canvas, kept on disk between starts: mapping one in
// takes a fraction of a millisecond, where decoding and scaling its PNG file takes tens.
// Each copy names the file it was made from, with that file's identity, size and times, and the
// size and pixel layout it was fitted to; a copy that disagrees in any of these, or whose length
// is wrong, is never shown, and a folder that cannot be written only means decoding again.
#pragma once

#include "canvas/canvas_handles.h"

#include <SDL2/SDL.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace zanto {

// A picture fitted to the canvas: decoded into memory, or mapped read-only from its copy on
// disk, whose pages the system already holds, so that showing it needs no fresh memory.
class FittedPicture {
public:
    FittedPicture() = default;
    explicit FittedPicture(SurfacePtr decoded) : surface_(std::move(decoded)) {}
    FittedPicture(FittedPicture &&other) noexcept;
    FittedPicture &operator=(FittedPicture &&other) noexcept;
    ~FittedPicture();

    // The picture; null when there is none. Its pixels may be read, never written.
    const SDL_Surface *get() const { return surface_.get(); }
    explicit operator bool() const { return surface_ != nullptr; }

private:
    friend class FittedPictureCache;
    FittedPicture(void *mapping, std::size_t length, SurfacePtr surface);
    void release();

    void *mapping_ = nullptr; // the copy on disk the pixels live in, when mapped
    std::size_t length_ = 0;  // bytes mapped
    SurfacePtr surface_;      // over the mapping, or owning its decoded pixels
};

class FittedPictureCache {
public:
    // Keeps the copies in folder (made when first written); an empty folder keeps none.
    explicit FittedPictureCache(std::filesystem::path folder);

    // The fitted copy of source in format at size, when one matching the file as it is now is
    // on disk; null otherwise.
    FittedPicture load(const std::filesystem::path &source, Uint32 format, SDL_Point size) const;
    // Whether load would find a copy, judged by its header and length without reading pixels.
    bool holds(const std::filesystem::path &source, Uint32 format, SDL_Point size) const;
    // Keeps a copy of fitted, made from source as decoded_from describes the file; false when
    // it could not be written. Replaces any earlier copy in one step.
    bool store(const std::filesystem::path &source, const struct stat &decoded_from,
               const SDL_Surface &fitted) const;

    // Where the copy of source lives; empty when no copies are kept.
    std::filesystem::path copy_of(const std::filesystem::path &source) const;

private:
    std::filesystem::path folder_; // empty: nothing is kept
};

} // namespace zanto
