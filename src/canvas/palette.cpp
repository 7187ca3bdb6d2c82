#include "canvas/palette.h"

#include <array>

namespace zanto {
namespace {

// Light tones for what stands out less in the game's own colours: still told apart from the
// selected cyan, and 12:1 on black.
constexpr SDL_Color LIGHT_GREY{200, 200, 200, 255};

struct Counterpart {
    SDL_Color color, high_contrast;
};

constexpr auto HIGH_CONTRAST = std::to_array<Counterpart>({
    {CYAN, {0, 255, 255, 255}},
    {PALE, {255, 255, 255, 255}},
    {DARK, {0, 0, 0, 255}},
    {RED, {255, 150, 150, 255}},
    {BUTTON_FILL, {0, 0, 0, 255}},
    {BUTTON_IDLE, LIGHT_GREY},
    {STATUS_FILL, {0, 0, 0, 255}},
    {DISTANT_SIGNAL, LIGHT_GREY},
    {IDLE_NODE, LIGHT_GREY},
});

bool same(SDL_Color a, SDL_Color b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

} // namespace

SDL_Color shown_color(SDL_Color color, bool high_contrast) {
    if (!high_contrast)
        return color;
    for (const Counterpart &each : HIGH_CONTRAST)
        if (same(each.color, color))
            return each.high_contrast;
    return color;
}

} // namespace zanto
