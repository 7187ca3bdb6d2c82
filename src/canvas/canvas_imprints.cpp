/*
 * Copies rectangles of canvas pixels to and from byte vectors, one row at a time, and uses them to
 * replay a drawing. keep stores an area's pixels from before and after a drawing under its key, in
 * an LRU cache charged by byte count. stamp copies the after pixels back only when the area still
 * matches the before pixels byte for byte. read, stamp and shows all step through rows with
 * row_start, so kept vectors hold no row padding.
 */
#include "canvas/canvas_imprints.h"

#include <cstring>

namespace zanto {
namespace {

std::size_t row_bytes(const SDL_Surface *canvas, const SDL_Rect &area) {
    return std::size_t(area.w) * canvas->format->BytesPerPixel;
}

// Offset is (area.y + row) * pitch + area.x * bytes per pixel; e.g. area at (10, 5), row 2, pitch
// 2560, 4 bytes: 7 * 2560 + 40 = 17960.
Uint8 *row_start(const SDL_Surface *canvas, const SDL_Rect &area, int row) {
    return static_cast<Uint8 *>(canvas->pixels) + std::size_t(area.y + row) * canvas->pitch +
           std::size_t(area.x) * canvas->format->BytesPerPixel;
}

// Compared row by row because canvas rows are pitch apart while kept rows are packed; returns at
// the first differing row.
bool shows(const SDL_Surface *canvas, const SDL_Rect &area, const AreaPixels &pixels) {
    const std::size_t bytes = row_bytes(canvas, area);
    for (int row = 0; row < area.h; ++row) {
        if (std::memcmp(row_start(canvas, area, row), &pixels[row * bytes], bytes) != 0) {
            return false;
        }
    }
    return true;
}

} // namespace

bool ImprintKey::operator==(const ImprintKey &other) const {
    return print == other.print && line == other.line && corner.x == other.corner.x &&
           corner.y == other.corner.y;
}

std::size_t Imprints::KeyHash::operator()(const ImprintKey &key) const {
    // x fills the high 32 bits and y the low ones, so corners (1, 2) and (2, 1) give different
    // values.
    const auto corner =
        (std::uint64_t(std::uint32_t(key.corner.x)) << 32) | std::uint32_t(key.corner.y);
    return std::hash<std::uint64_t>{}(key.line) ^ (std::hash<std::uint64_t>{}(corner) << 1) ^
           static_cast<std::size_t>(key.print);
}

AreaPixels Imprints::read(const SDL_Surface *canvas, const SDL_Rect &area) {
    const std::size_t bytes = row_bytes(canvas, area);
    AreaPixels pixels(bytes * area.h);
    for (int row = 0; row < area.h; ++row) {
        std::memcpy(&pixels[row * bytes], row_start(canvas, area, row), bytes);
    }
    return pixels;
}

bool Imprints::stamp(const ImprintKey &key, SDL_Surface *canvas) {
    const Imprint *imprint = imprints_.find(key);
    // With no imprint, or other pixels underneath, nothing is copied and the caller must draw and
    // keep again.
    if (!imprint || !shows(canvas, imprint->area, imprint->before)) {
        return false;
    }
    const std::size_t bytes = row_bytes(canvas, imprint->area);
    for (int row = 0; row < imprint->area.h; ++row) {
        std::memcpy(row_start(canvas, imprint->area, row), &imprint->after[row * bytes], bytes);
    }
    return true;
}

void Imprints::keep(const ImprintKey &key, AreaPixels before, const SDL_Surface *canvas,
                    const SDL_Rect &area) {
    Imprint imprint{area, std::move(before), read(canvas, area)};
    if (Imprint *kept = imprints_.find(key)) {
        // Drawn over other pixels than last time: the same bytes, so the same cost.
        *kept = std::move(imprint);
        return;
    }
    // Both vectors count toward the cost, so the budget limits all pixel bytes held.
    const std::size_t cost = imprint.before.size() + imprint.after.size();
    imprints_.insert(key, std::move(imprint), cost);
}

} // namespace zanto
