// The four background pictures, fitted to the canvas. Start-up only looks at each file's header;
// a picture is decoded when a screen first shows it, or earlier while the game has time to spare.
// A file that is not a PNG picture, is far larger than the canvas or cannot be decoded is
// refused with one message naming it, and the screens that use it are drawn dark.
#pragma once

#include "canvas/canvas_handles.h"

#include <SDL2/SDL.h>
#include <filesystem>
#include <functional>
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
    // given pixel format. A file that is absent is skipped silently; one whose header is wrong
    // is refused at once. report hears each refusal, once.
    Backgrounds(const std::filesystem::path &folder, std::span<const char *const> names,
                Uint32 format, SDL_Point canvas_size, Report report);

    // The named picture fitted to the canvas, decoded on first use; null when its file is
    // absent or refused, or for a name that is not a background.
    const SDL_Surface *get(std::string_view name);
    // Decodes one picture that no screen has shown yet; false when none is left.
    bool load_next();

private:
    enum class State { waiting, ready, refused };
    struct Picture {
        std::filesystem::path file;
        State state = State::waiting;
        SurfacePtr image; // when ready: canvas-sized, in the canvas's format
    };

    void load(Picture &picture);
    void refuse(Picture &picture, const std::string &why);

    std::map<std::string, Picture, std::less<>> pictures_; // by name; absent files have none
    Uint32 format_;                                        // the canvas's pixel format
    SDL_Point canvas_size_;                                // what every picture is fitted to
    Report report_;                                        // hears of refused files
};

} // namespace zanto
