// Draws the game's four backgrounds: a radio operator's desk at night, in the colour of each
// screen. Everything is computed here from a few shapes (a gradient, a faint grid, a lamp's
// glow, the arcs of a tuning dial, a little grain) and saved as PNG with SDL2_image. The
// pictures stay dark enough that the game's cyan, pale and red texts read clearly on top.
//
//   zanto-draw-backgrounds OUT_DIR [--preview PREVIEW_DIR FONT_FILE]
//
// --preview also writes each background with sample texts in the kit's colours on top.

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int WIDTH = 1024;
constexpr int HEIGHT = 576;
constexpr double PI = 3.14159265358979323846;

struct Colour {
    double r, g, b;
};

Colour operator+(Colour a, Colour b) {
    return {a.r + b.r, a.g + b.g, a.b + b.b};
}
Colour operator*(Colour a, double k) {
    return {a.r * k, a.g * k, a.b * k};
}
Colour mix(Colour a, Colour b, double t) {
    return a * (1.0 - t) + b * t;
}

// What makes one background different from another: its tints and which marks it carries.
struct Style {
    const char *name;
    Colour top, bottom;    // the gradient from the top edge to the bottom edge
    Colour accent;         // grid, dial arcs and ticks
    Colour lamp;           // the desk lamp's glow
    double lamp_x, lamp_y; // where the lamp stands
    double dial_x, dial_y; // the centre of the tuning dial's arcs
    double grid_strength;  // 0 draws no grid
    double ruled_strength; // logbook lines; 0 draws none
    bool tower;            // the signal tower on the breakwater, with its lamp's beam
};

constexpr Style STYLES[] = {
    {"Zanto_UI_MainMenu_BG",
     {3, 12, 17},
     {7, 24, 30},
     {47, 235, 225},
     {255, 170, 90},
     120,
     610,
     512,
     760,
     0.0,
     0.0,
     true},
    {"Zanto_UI_BG_blue",
     {3, 13, 22},
     {6, 27, 40},
     {47, 235, 225},
     {255, 176, 100},
     1010,
     620,
     512,
     320,
     1.0,
     0.0,
     false},
    {"Zanto_UI_BG_log",
     {8, 14, 15},
     {14, 22, 22},
     {150, 210, 190},
     {255, 186, 110},
     40,
     640,
     1100,
     660,
     0.0,
     1.0,
     false},
    {"Zanto_UI_BG_red",
     {14, 4, 7},
     {26, 7, 11},
     {244, 76, 91},
     {255, 120, 80},
     990,
     600,
     512,
     330,
     0.45,
     0.0,
     false},
};

// A soft bump of 1 at the centre falling to 0 at the given radius.
double glow(double distance, double radius) {
    double t = std::clamp(1.0 - distance / radius, 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

// Thin anti-aliased line at distance 0, fading within `width` pixels.
double line(double distance, double width) {
    return std::max(0.0, 1.0 - std::abs(distance) / width);
}

double grid_mark(int x, int y) {
    bool major = x % 128 == 0 || y % 128 == 0;
    bool minor = x % 32 == 0 || y % 32 == 0;
    return major ? 1.0 : (minor ? 0.35 : 0.0);
}

// The tuning dial: three arcs over the upper half-plane of its centre, with ticks on the middle
// one.
double dial_mark(double dx, double dy) {
    double radius = std::hypot(dx, dy);
    double angle = std::atan2(-dy, dx); // 0 to the right, PI/2 straight up
    if (angle < 0.12 * PI || angle > 0.88 * PI) {
        return 0.0;
    }
    double marks = 0.0;
    for (double ring : {230.0, 300.0, 390.0}) {
        marks += line(radius - ring, 1.2) * (ring == 300.0 ? 1.0 : 0.55);
    }
    double tick_phase = std::fmod(angle / PI * 40.0, 1.0);
    bool on_tick = tick_phase < 0.06 && radius > 300.0 && radius < 316.0;
    return marks + (on_tick ? 0.8 : 0.0);
}

// A small deterministic grain so that the gradients do not band.
// The tower on the breakwater, seen from the radio room: a dark tapering shaft with a lamp room,
// standing on the horizon line, and a faint beam reaching left across the fog.
constexpr double TOWER_X = 860.0;
constexpr double HORIZON_Y = 470.0;
constexpr double LAMP_Y = 318.0;

bool inside_tower(double x, double y) {
    if (y > HORIZON_Y + 30.0 || y < LAMP_Y - 26.0) {
        return false;
    }
    if (y < LAMP_Y + 14.0) {
        return std::abs(x - TOWER_X) < 17.0; // lamp room and its cap
    }
    double half_width = 14.0 + 12.0 * (y - LAMP_Y) / (HORIZON_Y - LAMP_Y);
    return std::abs(x - TOWER_X) < half_width;
}

double beam(double x, double y) {
    double dx = TOWER_X - x;
    if (dx <= 0.0) {
        return 0.0;
    }
    double spread = 6.0 + dx * 0.16;
    return glow(std::abs(y - (LAMP_Y - dx * 0.08)), spread) * std::exp(-dx / 520.0);
}

Colour harbour(Colour c, const Style &style, int x, int y) {
    double shore = std::clamp((y - HORIZON_Y) / 8.0, 0.0, 1.0);
    c = c * (1.0 - 0.4 * shore); // the water under the horizon
    bool lamp_room = std::abs(x - TOWER_X) < 11.0 && std::abs(y - LAMP_Y) < 9.0;
    if (lamp_room) {
        return style.lamp * 0.42;
    }
    if (inside_tower(x, y)) {
        return Colour{2, 6, 9};
    }
    c = c + style.lamp * (0.045 * beam(x, y));
    return c + style.lamp * (0.25 * glow(std::hypot(x - TOWER_X, y - LAMP_Y), 26.0));
}

double grain(int x, int y) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<double>(h & 0xffff) / 65535.0 - 0.5;
}

Colour pixel(const Style &style, int x, int y) {
    double fy = static_cast<double>(y) / (HEIGHT - 1);
    Colour c = mix(style.top, style.bottom, fy);
    double vignette = std::hypot((x - WIDTH / 2.0) / WIDTH, (y - HEIGHT / 2.0) / HEIGHT);
    c = c * (1.0 - 0.55 * std::min(1.0, vignette * 1.3));
    c = c + style.lamp * (0.08 * glow(std::hypot(x - style.lamp_x, y - style.lamp_y), 430.0));
    if (style.grid_strength > 0.0) {
        c = c + style.accent * (0.028 * style.grid_strength * grid_mark(x, y));
    }
    if (style.ruled_strength > 0.0 && y > 110 && (y - 110) % 39 == 0) {
        c = c + style.accent * (0.03 * style.ruled_strength);
    }
    c = c + style.accent * (0.07 * dial_mark(x - style.dial_x, y - style.dial_y));
    if (style.tower) {
        c = harbour(c, style, x, y);
    }
    return c + Colour{1, 1, 1} * (1.6 * grain(x, y));
}

uint8_t channel(double v) {
    return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

using SurfacePtr = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

SurfacePtr render(const Style &style) {
    SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, WIDTH, HEIGHT, 24, SDL_PIXELFORMAT_RGB24),
                       SDL_FreeSurface);
    if (!surface) {
        return surface;
    }
    auto *pixels = static_cast<uint8_t *>(surface->pixels);
    for (int y = 0; y < HEIGHT; ++y) {
        uint8_t *row = pixels + static_cast<ptrdiff_t>(y) * surface->pitch;
        for (int x = 0; x < WIDTH; ++x) {
            Colour c = pixel(style, x, y);
            row[3 * x] = channel(c.r);
            row[3 * x + 1] = channel(c.g);
            row[3 * x + 2] = channel(c.b);
        }
    }
    return surface;
}

// Writes beside the file and renames, so a game starting meanwhile never reads half a picture.
bool save(SDL_Surface *surface, const std::filesystem::path &file) {
    const std::filesystem::path partial = file.string() + ".part";
    if (IMG_SavePNG(surface, partial.c_str()) != 0) {
        std::fprintf(stderr, "zanto-draw-backgrounds: %s: %s\n", file.c_str(), IMG_GetError());
        return false;
    }
    std::error_code error;
    std::filesystem::rename(partial, file, error);
    return !error;
}

// Sample texts where the screens put theirs: a heading, pale body text, a red warning.
void draw_sample_texts(SDL_Surface *surface, const char *font_file) {
    struct Sample {
        const char *text;
        int size, x, y;
        SDL_Color colour;
    };
    const Sample samples[] = {
        {"ZANTO", 64, 400, 110, {47, 235, 225, 255}},
        {"INTERCEPT TRANSMISSION", 34, 40, 24, {47, 235, 225, 255}},
        {"Recovered notes from intercepted transmissions", 18, 42, 67, {216, 245, 241, 255}},
        {"Louise (past)", 34, 400, 205, {244, 76, 91, 255}},
        {"The story cannot advance from this state.", 24, 290, 325, {244, 76, 91, 255}},
        {"WASD / ARROWS move   \xE2\x80\xA2   TAB jump between signals",
         18,
         300,
         495,
         {216, 245, 241, 255}},
        {"N notes   \xE2\x80\xA2   L achievements   \xE2\x80\xA2   F1 help",
         14,
         360,
         538,
         {216, 245, 241, 255}},
    };
    for (const Sample &sample : samples) {
        TTF_Font *font = TTF_OpenFont(font_file, sample.size);
        if (!font) {
            continue;
        }
        if (SDL_Surface *text = TTF_RenderUTF8_Blended(font, sample.text, sample.colour)) {
            SDL_Rect where{sample.x, sample.y, text->w, text->h};
            SDL_BlitSurface(text, nullptr, surface, &where);
            SDL_FreeSurface(text);
        }
        TTF_CloseFont(font);
    }
}

bool write_preview(SDL_Surface *background, const std::filesystem::path &file,
                   const char *font_file) {
    SurfacePtr copy(SDL_ConvertSurfaceFormat(background, SDL_PIXELFORMAT_RGB888, 0),
                    SDL_FreeSurface);
    if (!copy) {
        return false;
    }
    draw_sample_texts(copy.get(), font_file);
    return save(copy.get(), file);
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2 && !(argc == 5 && std::string(argv[2]) == "--preview")) {
        std::fprintf(stderr, "usage: %s OUT_DIR [--preview PREVIEW_DIR FONT_FILE]\n", argv[0]);
        return 2;
    }
    const std::filesystem::path out_dir = argv[1];
    const bool preview = argc == 5;
    std::filesystem::create_directories(out_dir);
    if (preview) {
        std::filesystem::create_directories(argv[3]);
        TTF_Init();
    }
    bool ok = true;
    for (const Style &style : STYLES) {
        SurfacePtr picture = render(style);
        const std::string file_name = std::string(style.name) + ".png";
        ok = picture && save(picture.get(), out_dir / file_name) && ok;
        if (picture && preview) {
            ok =
                write_preview(picture.get(), std::filesystem::path(argv[3]) / file_name, argv[4]) &&
                ok;
        }
    }
    if (preview) {
        TTF_Quit();
    }
    return ok ? 0 : 1;
}
