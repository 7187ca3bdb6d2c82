// Shapes drawn once and filled from then on. SDL2_gfx plots a shape point by point or line by
// line through a renderer, which costs hundreds of instructions per pixel. In an opaque colour
// it simply sets a set of pixels that depends on the shape alone, so each shape is drawn once
// on a scratch surface and kept as the runs of pixels it set; later frames fill those runs
// straight into the canvas rows, in any opaque colour, wherever the shape is placed.
#pragma once

#include "canvas/canvas_cache.h"

#include <SDL2/SDL.h>
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace zanto {

enum class ShapeKind : Uint8 {
    ring,            // 1-pixel circles inside each other: radius, radius - 1, ...
    disc,            // a filled circle
    rounded_box,     // a filled rectangle with rounded corners
    rounded_outline, // the 1-pixel outline of a rectangle with rounded corners
};

// A shape with its reference point at the origin: rings and discs are centred there,
// rectangles have their top-left corner there.
struct Shape {
    ShapeKind kind;
    int radius;     // the (outer) circle's, or the rounded corners'
    int width = 0;  // a rectangle's width in pixels, or how many circles a ring is thick
    int height = 0; // a rectangle's height in pixels
    bool operator==(const Shape &) const = default;
};

// A coordinate as SDL2_gfx takes it: 16 bits, anything beyond is far off the canvas anyway.
Sint16 gfx_coordinate(int value);

// Draws the shape with SDL2_gfx through renderer, its reference point at origin.
void draw_with_gfx(SDL_Renderer *renderer, const Shape &shape, SDL_Point origin, SDL_Color color);

// The pixels a shape sets, relative to its reference point.
struct ShapePixels {
    struct Run {
        int y, x, length; // the row, its first pixel and how many pixels follow
    };
    std::vector<Run> runs; // row by row, left to right
    SDL_Rect bounds;       // the smallest rectangle around every run
};

class ShapeCache {
public:
    // A store keeping at most byte_budget bytes of runs.
    explicit ShapeCache(std::size_t byte_budget) : shapes_(byte_budget) {}

    // The pixels SDL2_gfx sets drawing the shape at origin, or null when they are not kept:
    // the shape reaches over more than a million pixels, or past the 16-bit coordinates
    // SDL2_gfx takes when placed at origin.
    const ShapePixels *pixels(const Shape &shape, SDL_Point origin);

private:
    struct ShapeHash {
        std::size_t operator()(const Shape &shape) const;
    };

    // The shape's pixels, kept or made now: drawn with SDL2_gfx, or for a ring thicker than
    // one circle, joined from the circles it is made of (each of them kept in turn). Null when
    // there is no memory to draw them.
    const ShapePixels *kept(const Shape &shape);
    std::optional<ShapePixels> ring_of_circles(const Shape &ring);

    LruCache<Shape, ShapePixels, ShapeHash, std::equal_to<Shape>> shapes_; // costed by run bytes
};

// Fills the shape's runs placed at origin with pixel (a value in surface's format), clipped to
// the 32-bit surface.
void fill_shape(SDL_Surface *surface, const ShapePixels &shape, SDL_Point origin, Uint32 pixel);

} // namespace zanto
