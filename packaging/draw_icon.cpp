// Draws the game's application icon at each size of the desktop's icon theme: the old signal
// tower on the breakwater, its lamp lit and sending arcs of signal out over the water at night,
// on a dark tile in the game's own palette. Each pixel averages 8 × 8 samples of the shapes,
// so the small sizes stay smooth. The pictures are saved as PNG with SDL2_image.
//
//   zanto-draw-icon OUT_DIR NAME SIZE...    writes OUT_DIR/SIZExSIZE/apps/NAME.png

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

constexpr int SAMPLES = 8; // per pixel and axis

struct Colour {
    double r, g, b, a;
};

constexpr Colour CLEAR{0, 0, 0, 0};
constexpr Colour TILE_TOP{9, 38, 46, 255};
constexpr Colour TILE_BOTTOM{3, 14, 18, 255};
constexpr Colour WATER{5, 30, 38, 255};
constexpr Colour CYAN{47, 235, 225, 255};
constexpr Colour DIM_CYAN{30, 160, 155, 255};
constexpr Colour PALE{216, 245, 241, 255};
constexpr Colour LAMP{255, 176, 100, 255};

// The shapes, in a square of side 1 with y downward.
constexpr double PI = 3.14159265358979323846;
constexpr double MARGIN = 0.04;
constexpr double CORNER = 0.2;
constexpr double CENTRE = 0.5;
constexpr double ROOF_TOP = 0.2, LAMP_TOP = 0.29, LAMP_BOTTOM = 0.38, TOWER_BOTTOM = 0.8;
constexpr double LAMP_HALF_WIDTH = 0.075;
constexpr double TOWER_HALF_TOP = 0.055, TOWER_HALF_BOTTOM = 0.115;
constexpr double LAMP_Y = (LAMP_TOP + LAMP_BOTTOM) / 2;
constexpr double ARC_RADII[] = {0.19, 0.3};
constexpr double ARC_WIDTH = 0.055;
constexpr double ARC_HALF_ANGLE = 38.0 * PI / 180.0;
constexpr double SHORE = 0.8;

bool inside_tile(double x, double y) {
    const double low = MARGIN + CORNER, high = 1.0 - MARGIN - CORNER;
    const double dx = x < low ? low - x : (x > high ? x - high : 0.0);
    const double dy = y < low ? low - y : (y > high ? y - high : 0.0);
    return x >= MARGIN && x <= 1.0 - MARGIN && y >= MARGIN && y <= 1.0 - MARGIN &&
           dx * dx + dy * dy <= CORNER * CORNER;
}

// The tower from its roof to its foot: a pointed roof, the lamp room, and a tapering body.
Colour tower_at(double x, double y) {
    const double across = std::abs(x - CENTRE);
    if (y >= ROOF_TOP && y < LAMP_TOP &&
        across <= LAMP_HALF_WIDTH * (y - ROOF_TOP) / (LAMP_TOP - ROOF_TOP))
        return PALE;
    if (y >= LAMP_TOP && y < LAMP_BOTTOM && across <= LAMP_HALF_WIDTH)
        return LAMP;
    const double half_width = TOWER_HALF_TOP + (TOWER_HALF_BOTTOM - TOWER_HALF_TOP) *
                                                   (y - LAMP_BOTTOM) / (TOWER_BOTTOM - LAMP_BOTTOM);
    if (y >= LAMP_BOTTOM && y <= TOWER_BOTTOM && across <= half_width)
        return PALE;
    return CLEAR;
}

// The arcs of signal on either side of the lamp, the inner one the brighter.
Colour signal_at(double x, double y) {
    const double dx = x - CENTRE, dy = y - LAMP_Y;
    const double sideways = std::atan2(std::abs(dy), std::abs(dx));
    if (sideways > ARC_HALF_ANGLE)
        return CLEAR;
    const double distance = std::hypot(dx, dy);
    for (size_t arc = 0; arc < std::size(ARC_RADII); ++arc) {
        if (std::abs(distance - ARC_RADII[arc]) <= ARC_WIDTH / 2)
            return arc == 0 ? CYAN : DIM_CYAN;
    }
    return CLEAR;
}

Colour mix(Colour a, Colour b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

// The colour of the icon at one point.
Colour colour_at(double x, double y) {
    if (!inside_tile(x, y))
        return CLEAR;
    for (const Colour shape : {tower_at(x, y), signal_at(x, y)}) {
        if (shape.a > 0)
            return shape;
    }
    return y > SHORE ? WATER : mix(TILE_TOP, TILE_BOTTOM, y);
}

using SurfacePtr = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

// Averages the samples of one pixel, weighting each colour by its opacity.
SDL_Color pixel_at(int column, int row, int size) {
    double r = 0, g = 0, b = 0, a = 0;
    for (int i = 0; i < SAMPLES; ++i) {
        for (int j = 0; j < SAMPLES; ++j) {
            const Colour c = colour_at((column + (j + 0.5) / SAMPLES) / size,
                                       (row + (i + 0.5) / SAMPLES) / size);
            r += c.r * c.a;
            g += c.g * c.a;
            b += c.b * c.a;
            a += c.a;
        }
    }
    if (a == 0)
        return {0, 0, 0, 0};
    const auto channel = [](double value) { return static_cast<Uint8>(std::lround(value)); };
    return {channel(r / a), channel(g / a), channel(b / a), channel(a / (SAMPLES * SAMPLES))};
}

SurfacePtr draw(int size) {
    SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_RGBA32),
                       SDL_FreeSurface);
    if (!surface)
        return surface;
    for (int row = 0; row < size; ++row) {
        auto *line = static_cast<Uint8 *>(surface->pixels) + row * surface->pitch;
        for (int column = 0; column < size; ++column) {
            const SDL_Color c = pixel_at(column, row, size);
            Uint8 *pixel = line + column * 4;
            pixel[0] = c.r;
            pixel[1] = c.g;
            pixel[2] = c.b;
            pixel[3] = c.a;
        }
    }
    return surface;
}

bool write_icon(const std::filesystem::path &out_dir, const std::string &name, int size) {
    const std::string folder = std::to_string(size) + "x" + std::to_string(size);
    const std::filesystem::path file = out_dir / folder / "apps" / (name + ".png");
    std::filesystem::create_directories(file.parent_path());
    const SurfacePtr icon = draw(size);
    if (!icon || IMG_SavePNG(icon.get(), file.c_str()) != 0) {
        std::fprintf(stderr, "zanto-draw-icon: cannot write %s: %s\n", file.c_str(),
                     SDL_GetError());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s OUT_DIR NAME SIZE...\n", argv[0]);
        return 2;
    }
    bool ok = true;
    for (int i = 3; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        ok = size > 0 && write_icon(argv[1], argv[2], size) && ok;
    }
    return ok ? 0 : 1;
}
