/*
 * Draws rings as stacked one-pixel circles and caches each as a sprite keyed by radius, width and
 * packed colour, charged by its byte size. A sprite is painted opaque through a software renderer
 * on its own surface. It carries the colour's alpha as a surface alpha modulation, so copying it
 * blends at that opacity.
 */
#include "canvas/canvas_rings.h"

#include <SDL2/SDL2_gfxPrimitives.h>
#include <functional>

#include "canvas/text_cache.h"

namespace zanto {

std::size_t RingSprites::KeyHash::operator()(const Key &key) const {
    const auto shape = (static_cast<std::size_t>(key.radius) << 8) ^ key.width;
    return std::hash<std::size_t>{}((shape << 32) ^ key.color);
}

void RingSprites::draw(SDL_Renderer *renderer, SDL_Point center, int radius, int width,
                       SDL_Color color) {
    // Each pass draws one pixel further in; e.g. radius 2 with width 5 draws radii 2, 1 and 0,
    // then stops.
    for (int ring = 0; ring < width && radius - ring >= 0; ++ring) {
        circleRGBA(renderer, static_cast<Sint16>(center.x), static_cast<Sint16>(center.y),
                   static_cast<Sint16>(radius - ring), color.r, color.g, color.b, color.a);
    }
}

SDL_Surface *RingSprites::ring(int radius, int width, SDL_Color color) {
    // An out-of-range radius gives null and caches nothing.
    if (radius < 0 || radius > LARGEST_RADIUS) {
        return nullptr;
    }
    const Key key{radius, width, pack_color(color)};
    if (SurfacePtr *found = sprites_.find(key)) {
        return found->get();
    }
    // An odd side puts the centre on pixel (radius, radius); e.g. radius 10 gives 21 x 21.
    const int side = 2 * radius + 1;
    SurfacePtr sprite{SDL_CreateRGBSurfaceWithFormat(0, side, side, 32, SDL_PIXELFORMAT_ARGB8888)};
    RendererPtr painter{sprite ? SDL_CreateSoftwareRenderer(sprite.get()) : nullptr};
    if (!painter) {
        return nullptr;
    }
    // Drawn opaque; the colour's own alpha applies when the sprite is copied.
    draw(painter.get(), {radius, radius}, radius, width, SDL_Color{color.r, color.g, color.b, 255});
    // Flushed so the queued circles reach the surface before it is cached.
    SDL_RenderFlush(painter.get());
    SDL_SetSurfaceBlendMode(sprite.get(), SDL_BLENDMODE_BLEND);
    SDL_SetSurfaceAlphaMod(sprite.get(), color.a);
    // Run-length encoding skips the transparent inside and outside of the ring when copying.
    SDL_SetSurfaceRLE(sprite.get(), 1);
    const std::size_t bytes = static_cast<std::size_t>(sprite->pitch) * sprite->h;
    return sprites_.insert(key, std::move(sprite), bytes).get();
}

} // namespace zanto
