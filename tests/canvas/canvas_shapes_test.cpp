// The canvas keeps the pixels SDL2_gfx sets for a shape and fills them itself afterwards; the
// picture has to stay exactly what SDL2_gfx draws, wherever the shape lands.
#include "canvas_fixture.h"

#include <SDL2/SDL2_gfxPrimitives.h>
#include <algorithm>
#include <climits>

namespace zanto {
namespace {

using testing::CanvasTest;
using testing::rgb;

// Each kind maps to one canvas call in draw_on_canvas and to SDL2_gfx calls in draw_with_gfx.
enum class Drawn { ring, disc, box, outline, line };

// radius is a ring's or disc's radius and a box's or outline's corner radius; lines ignore it.
struct ShapeCase {
    const char *name;
    Drawn kind;
    SDL_Point point;  // a ring's or disc's centre, a rectangle's top-left corner, a line's start
    SDL_Point extent; // a rectangle's size, a line's end
    int radius;
    int width; // how many pixels thick a ring or an outline is
    SDL_Color color;
    bool visible; // whether any of it lands on the canvas
};

// An alpha of 120 makes the shape blend with the background, so the canvas's blending must match
// SDL2_gfx's exactly.
constexpr SDL_Color SEE_THROUGH{244, 76, 91, 120};

// visible is checked against what SDL2_gfx draws, not the canvas: a ring centred at 40000 is
// clamped to 32767 and lands nowhere, a width-0 ring draws no circle, while a line from -40000 to
// 40000 is clamped to -32768 to 32767 and still crosses row 50.
const ShapeCase SHAPES[] = {
    {"ring of one pixel", Drawn::ring, {400, 300}, {}, 0, 1, CYAN, true},
    {"ring of the receiver", Drawn::ring, {300, 200}, {}, 10, 2, PALE, true},
    {"ring of a signal", Drawn::ring, {853, 150}, {}, 28, 2, CYAN, true},
    {"ring one pixel wider", Drawn::ring, {853, 300}, {}, 29, 2, PALE, true},
    {"ring of playback", Drawn::ring, {512, 325}, {}, 141, 2, CYAN, true},
    {"ring thicker than its radius", Drawn::ring, {512, 288}, {}, 3, 5, RED, true},
    {"ring of three", Drawn::ring, {100, 100}, {}, 60, 3, PALE, true},
    {"ring off the top right", Drawn::ring, {1020, 3}, {}, 28, 1, PALE, true},
    {"ring off the bottom left", Drawn::ring, {5, 570}, {}, 40, 2, CYAN, true},
    {"ring mostly off the left", Drawn::ring, {-25, 300}, {}, 30, 2, CYAN, true},
    {"ring off the top", Drawn::ring, {512, -50}, {}, 60, 2, RED, true},
    {"ring wholly off", Drawn::ring, {-100, -100}, {}, 40, 2, CYAN, false},
    {"largest ring kept", Drawn::ring, {512, 288}, {}, 400, 2, PALE, true},
    {"ring too big to keep", Drawn::ring, {512, 800}, {}, 600, 2, CYAN, true},
    {"ring centred past 16 bits", Drawn::ring, {40000, 288}, {}, 30, 2, CYAN, false},
    {"ring centred at the end of int", Drawn::ring, {INT_MAX - 5, 288}, {}, 30, 2, CYAN, false},
    {"ring of no circles", Drawn::ring, {300, 300}, {}, 20, 0, CYAN, false},
    {"see-through ring", Drawn::ring, {600, 300}, {}, 50, 2, SEE_THROUGH, true},
    {"signal dot", Drawn::disc, {200, 200}, {}, 5, 0, CYAN, true},
    {"disc of one pixel", Drawn::disc, {210, 200}, {}, 0, 0, PALE, true},
    {"disc in the corner", Drawn::disc, {1022, 574}, {}, 5, 0, CYAN, true},
    {"disc off the top left", Drawn::disc, {-10, -10}, {}, 40, 0, RED, true},
    {"see-through disc", Drawn::disc, {700, 200}, {}, 12, 0, SEE_THROUGH, true},
    {"status panel", Drawn::box, {396, 528}, {232, 41}, 5, 0, STATUS_FILL, true},
    {"button", Drawn::box, {330, 400}, {165, 54}, 7, 0, BUTTON_FILL, true},
    {"square corners", Drawn::box, {50, 50}, {30, 20}, 0, 0, PALE, true},
    {"corner of one pixel", Drawn::box, {90, 50}, {30, 20}, 1, 0, PALE, true},
    {"corners wider than the box", Drawn::box, {130, 50}, {20, 10}, 30, 0, CYAN, true},
    {"box of one pixel", Drawn::box, {170, 50}, {1, 1}, 4, 0, CYAN, true},
    {"box off the left", Drawn::box, {-40, 100}, {120, 30}, 7, 0, RED, true},
    {"box off the bottom right", Drawn::box, {980, 560}, {100, 40}, 9, 0, CYAN, true},
    {"box wider than the canvas", Drawn::box, {-1000, 530}, {3000, 40}, 5, 0, PALE, true},
    {"see-through box", Drawn::box, {600, 60}, {80, 40}, 6, 0, SEE_THROUGH, true},
    {"status outline", Drawn::outline, {396, 528}, {232, 41}, 5, 1, CYAN, true},
    {"selected button", Drawn::outline, {330, 400}, {165, 54}, 7, 3, CYAN, true},
    {"outline thicker than half the box", Drawn::outline, {100, 200}, {6, 30}, 2, 5, RED, true},
    {"outline with square corners", Drawn::outline, {150, 200}, {40, 30}, 0, 2, PALE, true},
    {"outline off the right", Drawn::outline, {1000, 300}, {60, 40}, 8, 3, CYAN, true},
    {"outline wider than the canvas", Drawn::outline, {-1000, 530}, {3000, 40}, 5, 1, CYAN, true},
    {"see-through outline", Drawn::outline, {700, 60}, {80, 40}, 6, 2, SEE_THROUGH, true},
    {"rule", Drawn::line, {40, 91}, {984, 91}, 0, 0, CYAN, true},
    {"level line drawn leftwards", Drawn::line, {732, 100}, {700, 100}, 0, 0, PALE, true},
    {"upright line", Drawn::line, {300, 184}, {300, 216}, 0, 0, PALE, true},
    {"upright line drawn upwards", Drawn::line, {310, 216}, {310, 184}, 0, 0, PALE, true},
    {"line of one point", Drawn::line, {320, 200}, {320, 200}, 0, 0, CYAN, true},
    {"level line off the left", Drawn::line, {-10, 5}, {20, 5}, 0, 0, CYAN, true},
    {"upright line off the bottom", Drawn::line, {1023, 560}, {1023, 600}, 0, 0, RED, true},
    {"line above the canvas", Drawn::line, {10, -1}, {50, -1}, 0, 0, CYAN, false},
    {"line past 16 bits", Drawn::line, {-40000, 50}, {40000, 50}, 0, 0, PALE, true},
    {"slanted line", Drawn::line, {10, 10}, {50, 30}, 0, 0, CYAN, true},
    {"see-through line", Drawn::line, {40, 120}, {984, 120}, 0, 0, SEE_THROUGH, true},
};

void draw_on_canvas(Canvas &canvas, const ShapeCase &shape) {
    // Boxes and outlines take their rectangle from the corner in point and the size in extent.
    const SDL_Rect rect{shape.point.x, shape.point.y, shape.extent.x, shape.extent.y};
    switch (shape.kind) {
    case Drawn::ring:
        return canvas.circle(shape.point, shape.radius, shape.color, shape.width);
    case Drawn::disc:
        return canvas.disc(shape.point, shape.radius, shape.color);
    case Drawn::box:
        return canvas.rounded_box(rect, shape.radius, shape.color);
    case Drawn::outline:
        return canvas.rounded_outline(rect, shape.radius, shape.color, shape.width);
    case Drawn::line:
        // For a line, extent is the end point, not a size.
        return canvas.line(shape.point, shape.extent, shape.color);
    }
}

// SDL2_gfx takes 16-bit coordinates; clamping sends 40000 and INT_MAX - 5 to 32767, far off the
// canvas, instead of wherever a narrowing cast would put them.
Sint16 to16(int value) {
    return static_cast<Sint16>(std::clamp(value, -32768, 32767));
}

// The same shape the way the canvas promises to draw it: straight through SDL2_gfx, a ring as
// 1-pixel circles inside each other, an outline as 1-pixel outlines inside each other.
void draw_with_gfx(SDL_Renderer *gfx, const ShapeCase &shape) {
    const auto [x, y] = shape.point;
    const auto [r, g, b, a] = shape.color;
    switch (shape.kind) {
    case Drawn::ring:
        // Circles of radius r, r - 1, ... stop after width circles or at radius 0: radius 3 and
        // width 5 give radii 3, 2, 1 and 0.
        for (int ring = 0; ring < shape.width && shape.radius - ring >= 0; ++ring) {
            circleRGBA(gfx, to16(x), to16(y), to16(shape.radius - ring), r, g, b, a);
        }
        return;
    case Drawn::disc:
        filledCircleRGBA(gfx, to16(x), to16(y), to16(shape.radius), r, g, b, a);
        return;
    case Drawn::box:
        // roundedBoxRGBA takes inclusive corners, so a box at x 50 and 30 wide ends at x 79.
        roundedBoxRGBA(gfx, to16(x), to16(y), to16(x + shape.extent.x - 1),
                       to16(y + shape.extent.y - 1), to16(shape.radius), r, g, b, a);
        return;
    case Drawn::outline:
        // Each outline sits one pixel further in, with a corner radius one smaller but never below
        // 0, and stops once twice the inset reaches the smaller side: a 6x30 box of width 5 gets
        // insets 0, 1 and 2.
        for (int in = 0; in < shape.width && 2 * in < std::min(shape.extent.x, shape.extent.y);
             ++in) {
            roundedRectangleRGBA(gfx, to16(x + in), to16(y + in), to16(x + shape.extent.x - 1 - in),
                                 to16(y + shape.extent.y - 1 - in),
                                 to16(std::max(shape.radius - in, 0)), r, g, b, a);
        }
        return;
    case Drawn::line:
        // The line's ends are clamped independently, so a clamped line still runs through the same
        // rows.
        lineRGBA(gfx, to16(x), to16(y), to16(shape.extent.x), to16(shape.extent.y), r, g, b, a);
        return;
    }
}

using CanvasShapes = CanvasTest;

TEST_F(CanvasShapes, EveryShapeLeavesExactlyThePixelsSdlGfxSets) {
    // A ramp in all three channels, so that see-through shapes blend with something different
    // at every place.
    write_background("Zanto_UI_BG_blue", 64, 36, [](int x, int y) {
        return SDL_Color{Uint8(x * 4), Uint8(y * 7), Uint8((x + y) * 2), 255};
    });
    Canvas &canvas = this->canvas();
    for (const ShapeCase &shape : SHAPES) {
        SCOPED_TRACE(shape.name);
        // Reference pictures start from the same background the canvas paints.
        canvas.background();
        const SurfacePtr background = copy_of(canvas.surface());
        const SurfacePtr expected = copy_of(background.get());
        // The software renderer draws straight into expected, leaving background untouched for the
        // visibility check.
        RendererPtr gfx{SDL_CreateSoftwareRenderer(expected.get())};
        draw_with_gfx(gfx.get(), shape);
        // Flushing makes the queued drawing land in the surface before the pixels are compared.
        SDL_RenderFlush(gfx.get());
        // Guards the table: visible must agree with whether SDL2_gfx changes any pixel at all.
        EXPECT_EQ(differing_pixels(expected.get(), background.get()) > 0, shape.visible);

        // The first time may draw and keep the shape; the second fills what was kept.
        for (const char *time : {"first", "again"}) {
            SCOPED_TRACE(time);
            // Repainting the background clears the shape drawn on the previous pass, so each pass
            // starts from the same picture.
            canvas.background();
            draw_on_canvas(canvas, shape);
            EXPECT_EQ(differing_pixels(canvas.surface(), expected.get()), 0);
        }
    }
}

TEST_F(CanvasShapes, KeptShapesTakeTheColourOfEachDrawing) {
    Canvas &canvas = this->canvas();
    canvas.background();
    // Both shapes are drawn first in CYAN, then again at the same place and size in other colours.
    canvas.circle({300, 300}, 30, CYAN, 2);
    canvas.rounded_box({500, 300, 60, 30}, 5, CYAN);
    canvas.circle({300, 300}, 30, RED, 2);
    canvas.rounded_box({500, 300, 60, 30}, 5, PALE);
    // With radius 30 and width 2, column 330 lies on the outer circle and column 329 on the inner
    // one, both centred at x 300.
    EXPECT_EQ(at(330, 300), rgb(RED));
    EXPECT_EQ(at(329, 300), rgb(RED));
    // (530, 315) is inside the 60x30 box at (500, 300), away from its rounded corners.
    EXPECT_EQ(at(530, 315), rgb(PALE));
}

} // namespace
} // namespace zanto
