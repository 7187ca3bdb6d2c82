// Drawings of text kept as the pixels they left. Blending a line's antialiased edges onto the
// canvas costs several times more than copying the finished pixels, and a screen draws the
// same lines at the same places over the same pixels frame after frame. So the canvas pixels of
// a drawing's area are kept from just before and just after it was drawn; when the area shows
// the same pixels as before again, the drawing would leave the same pixels again, and they are
// copied back instead.
#pragma once

#include "canvas/canvas_cache.h"

#include <SDL2/SDL.h>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace zanto {

// What was drawn: a line of text alone, or the status panel around a line.
enum class Print : Uint8 { line, status_panel };

// What was drawn where: the drawing, the rendered line's serial number and the drawing's
// top-left corner on the canvas.
struct ImprintKey {
    Print print;
    std::uint64_t line;
    SDL_Point corner;
    bool operator==(const ImprintKey &other) const;
};

// The pixels of an area of the canvas, row after row without padding.
using AreaPixels = std::vector<Uint8>;

class Imprints {
public:
    // A store keeping at most byte_budget bytes of pixels.
    explicit Imprints(std::size_t byte_budget) : imprints_(byte_budget) {}

    // The pixels of area, which lies inside the canvas.
    static AreaPixels read(const SDL_Surface *canvas, const SDL_Rect &area);

    // When an imprint is kept under key and its area shows the pixels it showed before that
    // drawing, copies the pixels the drawing left there and returns true.
    bool stamp(const ImprintKey &key, SDL_Surface *canvas);
    // Keeps under key the drawing just made in area: the pixels it was drawn over, and the
    // canvas's pixels there now.
    void keep(const ImprintKey &key, AreaPixels before, const SDL_Surface *canvas,
              const SDL_Rect &area);
    // Imprints held now.
    std::size_t size() const { return imprints_.size(); }

private:
    struct Imprint {
        SDL_Rect area;     // where on the canvas
        AreaPixels before; // the pixels it was drawn over
        AreaPixels after;  // the pixels it left
    };
    struct KeyHash {
        std::size_t operator()(const ImprintKey &key) const;
    };

    LruCache<ImprintKey, Imprint, KeyHash, std::equal_to<ImprintKey>> imprints_; // by bytes
};

} // namespace zanto
