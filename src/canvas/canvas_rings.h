// Circle outlines drawn once and copied afterwards. SDL2_gfx plots a circle point by point
// through the renderer, which costs hundreds of instructions per pixel; the animated rings of
// the field and of playback come back at the same radii again and again, so each ring is
// drawn once onto a transparent sprite and later frames copy the sprite.
#pragma once

#include "canvas/canvas_cache.h"
#include "canvas/canvas_handles.h"

#include <cstddef>
#include <functional>

namespace zanto {

class RingSprites {
public:
    // Rings bigger than this are drawn straight onto the target instead of kept as sprites.
    static constexpr int LARGEST_RADIUS = 400;

    // A store keeping at most byte_budget bytes of sprites (counted before run-length
    // encoding shrinks them).
    explicit RingSprites(std::size_t byte_budget) : sprites_(byte_budget) {}

    // The ring of `width` 1-pixel circles of radius radius, radius - 1, ... in color, centred
    // in a (2 radius + 1)-pixel square sprite; null for a radius beyond LARGEST_RADIUS.
    SDL_Surface *ring(int radius, int width, SDL_Color color);

    // Draws the same rings with SDL2_gfx straight through renderer.
    static void draw(SDL_Renderer *renderer, SDL_Point center, int radius, int width,
                     SDL_Color color);

private:
    struct Key {
        int radius;
        int width;
        Uint32 color;
        bool operator==(const Key &) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key &key) const;
    };

    LruCache<Key, SurfacePtr, KeyHash, std::equal_to<Key>> sprites_; // costed by pixel bytes
};

} // namespace zanto
