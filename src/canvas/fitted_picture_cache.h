// Background pictures already fitted to the canvas, kept on disk between starts: reading one
// back takes about a millisecond, where decoding and scaling its PNG file takes tens.
// Each copy names the file it was made from, with that file's identity, size and times, the
// size and pixel layout it was fitted to, and a checksum of its pixels. A copy that disagrees
// in any of these, or whose length is wrong, is never shown; a folder that cannot be written
// only means decoding again. A copy is read whole into memory, so another program cutting it
// short or rewriting it while it is on screen cannot touch what the game shows.
#pragma once

#include "canvas/canvas_handles.h"

#include <SDL2/SDL.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace zanto {

class FittedPictureCache {
public:
    // Keeps the copies in folder (made when first written); an empty folder keeps none.
    explicit FittedPictureCache(std::filesystem::path folder);

    // The fitted copy of source in format at size, read into memory, when a whole one made
    // from the file as it is now is on disk; null otherwise.
    SurfacePtr load(const std::filesystem::path &source, Uint32 format, SDL_Point size) const;
    // Whether load would find a copy, judged by its header and length without reading pixels.
    bool holds(const std::filesystem::path &source, Uint32 format, SDL_Point size) const;
    // Keeps a copy of fitted, made from source as decoded_from describes the file; false when
    // it could not be written. Replaces any earlier copy in one step, and removes what a start
    // killed while writing one left behind.
    bool store(const std::filesystem::path &source, const struct stat &decoded_from,
               const SDL_Surface &fitted) const;

    // Where the copy of source lives; empty when no copies are kept.
    std::filesystem::path copy_of(const std::filesystem::path &source) const;

private:
    std::filesystem::path folder_; // empty: nothing is kept
};

} // namespace zanto
