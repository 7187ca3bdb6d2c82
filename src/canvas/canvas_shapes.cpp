#include "canvas/canvas_shapes.h"

#include "canvas/canvas_handles.h"

#include <SDL2/SDL2_gfxPrimitives.h>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>

namespace zanto {
namespace {

using Run = ShapePixels::Run;

// Shapes reaching over more pixels than this are drawn straight through SDL2_gfx every time:
// their scratch surface alone would take over a megabyte.
constexpr std::int64_t LARGEST_REACH = 1 << 20;
// Shapes are drawn on scratch surfaces of one byte per pixel: enough to see which pixels are set.
constexpr Uint32 SCRATCH_FORMAT = SDL_PIXELFORMAT_RGB332;
// The marker colour: white, a pixel byte of 0xff on a scratch surface cleared to zero.
constexpr SDL_Color MARKER{255, 255, 255, 255};
constexpr Uint8 MARKED = 0xff;

bool is_round(ShapeKind kind) {
    return kind == ShapeKind::ring || kind == ShapeKind::disc;
}

// Calls draw(radius) for each 1-pixel circle of the ring, outermost first.
template <typename Draw> void for_each_circle(const Shape &ring, Draw draw) {
    for (int inner = 0; inner < ring.width && ring.radius - inner >= 0; ++inner) {
        draw(ring.radius - inner);
    }
}

// The rectangle, relative to the reference point, that SDL2_gfx may draw the shape in; empty
// for shapes that draw nothing or are too large to consider. A rounded rectangle reaches past
// its own edges by its radius: when the corners are too big for the rectangle, SDL2_gfx moves
// their centres in but still sweeps the radius it was given.
SDL_Rect reach_of(const Shape &shape) {
    constexpr int LARGEST_SIDE = std::numeric_limits<Sint16>::max() / 4;
    const int radius = shape.radius;
    if (radius < 0 || radius > LARGEST_SIDE) {
        return {};
    }
    if (is_round(shape.kind)) {
        return {-radius, -radius, 2 * radius + 1, 2 * radius + 1};
    }
    if (shape.width <= 0 || shape.height <= 0 || shape.width > LARGEST_SIDE ||
        shape.height > LARGEST_SIDE) {
        return {};
    }
    return {-radius, -radius, shape.width + 2 * radius, shape.height + 2 * radius};
}

bool within_16_bits(std::int64_t first, std::int64_t last) {
    return first >= std::numeric_limits<Sint16>::min() &&
           last <= std::numeric_limits<Sint16>::max();
}

// Whether SDL2_gfx draws the shape at origin exactly as it draws it anywhere else: every
// coordinate it works out stays within its 16 bits.
bool keepable(const SDL_Rect &reach, SDL_Point origin) {
    if (reach.w <= 0 || reach.h <= 0 || std::int64_t{reach.w} * reach.h > LARGEST_REACH) {
        return false;
    }
    const std::int64_t left = std::int64_t{origin.x} + reach.x;
    const std::int64_t top = std::int64_t{origin.y} + reach.y;
    return within_16_bits(left, left + reach.w - 1) && within_16_bits(top, top + reach.h - 1);
}

// The runs of marked pixels in one row of the scratch surface.
void add_row_runs(const Uint8 *row, int width, int y, SDL_Point origin, std::vector<Run> &runs) {
    const Uint8 *end = row + width;
    const Uint8 *at = row;
    while (at < end) {
        const auto *first = static_cast<const Uint8 *>(std::memchr(at, MARKED, end - at));
        if (!first) {
            return;
        }
        const auto *after = static_cast<const Uint8 *>(std::memchr(first, 0, end - first));
        at = after ? after : end;
        runs.push_back({y - origin.y, int(first - row) - origin.x, int(at - first)});
    }
}

// Runs in their order: row by row, left to right.
bool before(const Run &a, const Run &b) {
    return a.y < b.y || (a.y == b.y && a.x < b.x);
}

SDL_Rect bounds_of(const std::vector<Run> &runs) {
    if (runs.empty()) {
        return {};
    }
    int left = runs.front().x, right = left + runs.front().length;
    for (const Run &run : runs) {
        left = std::min(left, run.x);
        right = std::max(right, run.x + run.length);
    }
    const int top = runs.front().y, bottom = runs.back().y + 1;
    return {left, top, right - left, bottom - top};
}

// The pixels of all the runs (in order) together, runs that overlap or touch made one.
ShapePixels joined(const std::vector<Run> &runs) {
    ShapePixels pixels;
    for (const Run &run : runs) {
        Run *last = pixels.runs.empty() ? nullptr : &pixels.runs.back();
        if (last && last->y == run.y && run.x <= last->x + last->length) {
            last->length = std::max(last->length, run.x + run.length - last->x);
        } else {
            pixels.runs.push_back(run);
        }
    }
    pixels.bounds = bounds_of(pixels.runs);
    return pixels;
}

// Draws the shape in the marker colour on a zeroed scratch surface and reads back its runs;
// nothing when there is no memory for the scratch surface.
std::optional<ShapePixels> draw_and_read(const Shape &shape, const SDL_Rect &reach) {
    SurfacePtr scratch{SDL_CreateRGBSurfaceWithFormat(0, reach.w, reach.h, 8, SCRATCH_FORMAT)};
    RendererPtr painter{scratch ? SDL_CreateSoftwareRenderer(scratch.get()) : nullptr};
    if (!painter) {
        return std::nullopt;
    }
    SDL_FillRect(scratch.get(), nullptr, 0);
    const SDL_Point origin{-reach.x, -reach.y};
    draw_with_gfx(painter.get(), shape, origin, MARKER);
    SDL_RenderFlush(painter.get());
    ShapePixels pixels;
    const auto *bytes = static_cast<const Uint8 *>(scratch->pixels);
    for (int y = 0; y < reach.h; ++y) {
        add_row_runs(bytes + std::size_t(y) * scratch->pitch, reach.w, y, origin, pixels.runs);
    }
    pixels.bounds = bounds_of(pixels.runs);
    return pixels;
}

void combine(std::size_t &hash, std::size_t more) {
    hash ^= more + 0x9e3779b97f4a7c15ULL + (hash << 6) + (hash >> 2);
}

} // namespace

Sint16 gfx_coordinate(int value) {
    return static_cast<Sint16>(std::clamp<int>(value, std::numeric_limits<Sint16>::min(),
                                               std::numeric_limits<Sint16>::max()));
}

void draw_with_gfx(SDL_Renderer *renderer, const Shape &shape, SDL_Point origin, SDL_Color color) {
    const Sint16 x = gfx_coordinate(origin.x), y = gfx_coordinate(origin.y);
    const Sint16 right = gfx_coordinate(origin.x + shape.width - 1);
    const Sint16 bottom = gfx_coordinate(origin.y + shape.height - 1);
    const Sint16 radius = gfx_coordinate(shape.radius);
    switch (shape.kind) {
    case ShapeKind::ring:
        for_each_circle(shape, [&](int circle) {
            circleRGBA(renderer, x, y, gfx_coordinate(circle), color.r, color.g, color.b, color.a);
        });
        return;
    case ShapeKind::disc:
        filledCircleRGBA(renderer, x, y, radius, color.r, color.g, color.b, color.a);
        return;
    case ShapeKind::rounded_box:
        roundedBoxRGBA(renderer, x, y, right, bottom, radius, color.r, color.g, color.b, color.a);
        return;
    case ShapeKind::rounded_outline:
        roundedRectangleRGBA(renderer, x, y, right, bottom, radius, color.r, color.g, color.b,
                             color.a);
        return;
    }
}

std::size_t ShapeCache::ShapeHash::operator()(const Shape &shape) const {
    std::size_t hash = std::hash<int>{}(static_cast<int>(shape.kind));
    for (int part : {shape.radius, shape.width, shape.height}) {
        combine(hash, std::hash<int>{}(part));
    }
    return hash;
}

const ShapePixels *ShapeCache::pixels(const Shape &shape, SDL_Point origin) {
    const SDL_Rect reach = reach_of(shape);
    if (!keepable(reach, origin)) {
        return nullptr;
    }
    return kept(shape);
}

const ShapePixels *ShapeCache::kept(const Shape &shape) {
    if (const ShapePixels *found = shapes_.find(shape)) {
        return found;
    }
    std::optional<ShapePixels> made = shape.kind == ShapeKind::ring && shape.width > 1
                                          ? ring_of_circles(shape)
                                          : draw_and_read(shape, reach_of(shape));
    if (!made) {
        return nullptr;
    }
    const std::size_t bytes = made->runs.size() * sizeof(Run);
    return &shapes_.insert(shape, std::move(*made), bytes);
}

std::optional<ShapePixels> ShapeCache::ring_of_circles(const Shape &ring) {
    std::vector<Run> runs;
    bool complete = true;
    for_each_circle(ring, [&](int radius) {
        const ShapePixels *circle = kept({ShapeKind::ring, radius, 1});
        if (!circle) {
            complete = false;
            return;
        }
        const auto middle = runs.insert(runs.end(), circle->runs.begin(), circle->runs.end());
        std::inplace_merge(runs.begin(), middle, runs.end(), before);
    });
    return complete ? std::optional{joined(runs)} : std::nullopt;
}

void fill_shape(SDL_Surface *surface, const ShapePixels &shape, SDL_Point origin, Uint32 pixel) {
    const SDL_Rect placed{shape.bounds.x + origin.x, shape.bounds.y + origin.y, shape.bounds.w,
                          shape.bounds.h};
    SDL_Rect shown{};
    if (!SDL_IntersectRect(&placed, &surface->clip_rect, &shown)) {
        return;
    }
    // The runs of the rows in view; only their ends need clipping.
    const auto rows_before = [&](int y) {
        return std::lower_bound(shape.runs.begin(), shape.runs.end(), Run{y - origin.y, 0, 0},
                                [](const Run &a, const Run &b) { return a.y < b.y; });
    };
    const auto end = rows_before(shown.y + shown.h);
    const int left = shown.x, right = shown.x + shown.w;
    // Kept in locals: the pixel stores could otherwise change them, as far as the compiler knows.
    auto *pixels = static_cast<Uint8 *>(surface->pixels);
    const std::ptrdiff_t pitch = surface->pitch;
    for (auto run = rows_before(shown.y); run != end; ++run) {
        const Run placed_run{run->y + origin.y, run->x + origin.x, run->length};
        const int first = std::max(placed_run.x, left);
        const int last = std::min(placed_run.x + placed_run.length, right);
        auto *row = reinterpret_cast<Uint32 *>(pixels + placed_run.y * pitch);
        for (int x = first; x < last; ++x) {
            row[x] = pixel;
        }
    }
}

} // namespace zanto
