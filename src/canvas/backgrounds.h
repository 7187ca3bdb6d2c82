// The four background pictures, fitted to the canvas. Start-up only looks at each file's header;
// a picture is made ready when a screen first shows it, or earlier while the game has time to
// spare, and a fitted copy is kept on disk so that later starts copy it instead of decoding it.
// Only the picture on screen stays in memory, unless its copy could not be kept.
// A file that is not a PNG picture, is far larger than the canvas or cannot be decoded is
// refused with one message naming it, and the screens that use it are drawn dark.
#pragma once

#include "canvas/canvas_handles.h"
#include "canvas/fitted_picture_cache.h"

#include <SDL2/SDL.h>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zanto {

// The largest picture accepted as a background: four times the canvas each way. Decoding one
// needs width x height x 4 bytes, so this keeps a background under 40 MB while it is scaled.
inline constexpr int MAX_BACKGROUND_WIDTH = 4 * 1024;
inline constexpr int MAX_BACKGROUND_HEIGHT = 4 * 576;

// Width and height of a PNG picture as its header gives them.
struct PictureSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// Reads the size from the first bytes of a PNG file; nothing when they are not a PNG header.
std::optional<PictureSize> png_size(const unsigned char *bytes, std::size_t count);

class Backgrounds {
public:
    using Report = std::function<void(const std::string &)>;

    // Looks at the files named name.png in folder, fitting pictures to width x height in the
    // given pixel format and keeping fitted copies in cache. A file that is absent is skipped
    // silently; one whose header is wrong is refused at once. report hears each refusal, once.
    Backgrounds(const std::filesystem::path &folder, std::span<const char *const> names,
                Uint32 format, SDL_Point canvas_size, FittedPictureCache cache, Report report);

    // The named picture fitted to the canvas, made ready on first use; null when its file is
    // absent or refused, or for a name that is not a background. It stays valid until another
    // picture is asked for.
    const SDL_Surface *get(std::string_view name);
    // Makes ready one picture that no screen has shown yet, decoding it when the cache has no
    // copy; false when none is left.
    bool load_next();
    // Starts reading the named picture's copy from the cache on a thread of its own, for the
    // screen that shows it first; get() waits for it. Nothing for a picture made ready already.
    void prefetch(std::string_view name);

private:
    // waiting: not looked at yet; on_disk: a fitted copy is in the cache, and in memory while
    // shown; in_memory: decoded, and held since the cache could not keep it; refused: unusable.
    enum class State { waiting, on_disk, in_memory, refused };
    struct Picture {
        std::filesystem::path file;
        State state = State::waiting;
        SurfacePtr image;                // canvas-sized, in the canvas's format, while held
        std::future<SurfacePtr> fetched; // the cache's copy being read, while prefetched
    };

    // Gives the picture its image: the cached copy when there is one, else the decoded file.
    void bring_in(Picture &picture);
    void decode(Picture &picture);
    // Lets go of every picture but shown that the cache can give back.
    void let_go_of_others(const Picture &shown);
    void refuse(Picture &picture, const std::string &why);

    std::map<std::string, Picture, std::less<>> pictures_; // by name; absent files have none
    Uint32 format_;                                        // the canvas's pixel format
    SDL_Point canvas_size_;                                // what every picture is fitted to
    FittedPictureCache cache_;                             // fitted copies kept between starts
    Report report_;                                        // hears of refused files
};

} // namespace zanto
