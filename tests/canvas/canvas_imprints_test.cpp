// Lines of text are copied back from what they left on the canvas before, but only over the
// very pixels they were drawn on then: the picture must be what drawing them afresh gives.
#include "canvas_fixture.h"

#include <functional>
#include <string>

namespace zanto {
namespace {

using testing::CanvasTest;

// An 8 x 6 canvas-like surface with a different value in every pixel.
class ImprintStore : public ::testing::Test {
protected:
    // Gives every pixel a distinct value, so any pixel copied to the wrong place or left out shows
    // up as a mismatch.
    ImprintStore() {
        for (int y = 0; y < surface->h; ++y) {
            for (int x = 0; x < surface->w; ++x) {
                value(x, y) = original(x, y);
            }
        }
    }

    // 0x10000 per row, plus the column, plus 1: (3, 2) is 0x20004, and the +1 keeps (0, 0) from
    // being zero.
    static Uint32 original(int x, int y) { return Uint32(0x10000 * y + x + 1); }
    // A writable reference to pixel (x, y), found through the row pitch.
    Uint32 &value(int x, int y) {
        auto *row = static_cast<Uint8 *>(surface->pixels) + y * surface->pitch;
        return reinterpret_cast<Uint32 *>(row)[x];
    }
    // All 8 x 6 pixels, the basis for comparing whole surfaces.
    AreaPixels whole() const { return Imprints::read(surface.get(), {0, 0, 8, 6}); }

    // Keeps under key a drawing that paints the area's pixels with paint, then puts back the
    // pixels that were there before it.
    void draw_and_keep(const ImprintKey &key, Uint32 paint) {
        const AreaPixels before_everything = whole();
        // The pixels under AREA before painting: they must be there again for a later stamp to
        // succeed.
        AreaPixels before = Imprints::read(surface.get(), AREA);
        SDL_FillRect(surface.get(), &AREA, paint);
        // keep receives the earlier pixels and the surface with the drawing in place.
        imprints.keep(key, std::move(before), surface.get(), AREA);
        // Undoing the paint leaves the surface as it was, so each stamp starts from the state
        // before drawing.
        restore(before_everything);
    }
    void restore(const AreaPixels &pixels) {
        // Copies pixels.size() bytes from the start of the pixel buffer, putting a whole-surface
        // snapshot back.
        std::memcpy(surface->pixels, pixels.data(), pixels.size());
    }

    // Columns 2 to 5 and rows 1 to 3, so (5, 3) is the last pixel inside.
    static constexpr SDL_Rect AREA{2, 1, 4, 3};
    // Its corner equals AREA's top-left.
    static constexpr ImprintKey KEY{Print::line, 7, {2, 1}};
    SurfacePtr surface{SDL_CreateRGBSurfaceWithFormat(0, 8, 6, 32, SDL_PIXELFORMAT_RGB888)};
    Imprints imprints{1 << 20};
};

TEST_F(ImprintStore, CopiesADrawingBackOverThePixelsItWasDrawnOn) {
    const AreaPixels untouched = whole();
    // Stamping a key that was never kept refuses and writes nothing.
    EXPECT_FALSE(imprints.stamp(KEY, surface.get()));
    EXPECT_EQ(whole(), untouched) << "nothing kept, nothing copied";

    draw_and_keep(KEY, 0xabcdef);
    ASSERT_TRUE(imprints.stamp(KEY, surface.get()));
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 8; ++x) {
            const SDL_Point at{x, y};
            const bool inside = SDL_PointInRect(&at, &AREA);
            // Inside AREA the kept drawing appears; outside it the original values remain.
            EXPECT_EQ(value(x, y), inside ? 0xabcdefu : original(x, y)) << x << "," << y;
        }
    }
}

TEST_F(ImprintStore, AnyOtherPixelUnderTheAreaMeansDrawingAgain) {
    draw_and_keep(KEY, 0xabcdef);
    struct Change {
        const char *where;
        int x, y;
    };
    // Both corners and a middle pixel of the last row, so a comparison that stops early or skips
    // rows would be caught.
    for (const Change &change : {Change{"first pixel", 2, 1}, Change{"last pixel", 5, 3},
                                 Change{"middle of the last row", 3, 3}}) {
        SCOPED_TRACE(change.where);
        const AreaPixels untouched = whole();
        // Flips one bit of the green byte, a change too small to see.
        value(change.x, change.y) ^= 0x000100;
        const AreaPixels changed = whole();
        EXPECT_FALSE(imprints.stamp(KEY, surface.get()));
        EXPECT_EQ(whole(), changed) << "left as it was";
        // Puts the area back before the next case.
        restore(untouched);
    }
    // (0, 0) lies outside AREA, so changing it does not stop the stamp.
    value(0, 0) ^= 0x000100;
    EXPECT_TRUE(imprints.stamp(KEY, surface.get())) << "a change outside the area";
}

TEST_F(ImprintStore, TheDrawingItsLineAndItsCornerNameAnImprint) {
    draw_and_keep(KEY, 0xabcdef);
    // Each differs from KEY in one part only: the kind, the line, the corner's x or the corner's
    // y.
    const ImprintKey others[] = {
        {Print::status_panel, 7, {2, 1}},
        {Print::line, 8, {2, 1}},
        {Print::line, 7, {3, 1}},
        {Print::line, 7, {2, 2}},
    };
    for (const ImprintKey &other : others) {
        EXPECT_FALSE(imprints.stamp(other, surface.get()));
    }
    // KEY itself still stamps, so each miss above came from the key alone.
    EXPECT_TRUE(imprints.stamp(KEY, surface.get()));
}

TEST_F(ImprintStore, DrawingOverOtherPixelsReplacesTheImprint) {
    draw_and_keep(KEY, 0xabcdef);
    const AreaPixels first_under = whole();
    // (3, 2) is inside AREA, so the second keep sees different pixels under the drawing.
    value(3, 2) = 0x123456;
    draw_and_keep(KEY, 0x654321);
    EXPECT_TRUE(imprints.stamp(KEY, surface.get()));
    EXPECT_EQ(value(3, 2), 0x654321u);
    // A repeated key keeps one imprint: the newer one.
    EXPECT_EQ(imprints.size(), 1u);
    // Back to the pixels the first drawing was made over; the replaced imprint no longer matches
    // them.
    restore(first_under);
    EXPECT_FALSE(imprints.stamp(KEY, surface.get())) << "the first imprint is gone";
}

// Whole frames drawn in turn on one canvas, each compared with the same frame drawn on a new
// canvas that has never kept anything.
class CanvasImprints : public CanvasTest {
protected:
    // Two gradient pictures, so text sits over pixels that vary from place to place and between
    // backgrounds.
    void SetUp() override {
        write_background("Zanto_UI_BG_blue", 64, 36, [](int x, int y) {
            return SDL_Color{Uint8(x * 4), Uint8(y * 7), 90, 255};
        });
        write_background("Zanto_UI_BG_red", 64, 36, [](int x, int y) {
            return SDL_Color{200, Uint8(x * 3), Uint8(y * 5), 255};
        });
    }
};

TEST_F(CanvasImprints, FramesLookAsIfDrawnForTheFirstTime) {
    using Frame = std::function<void(Canvas &)>;
    // One line of text over a background at a point, optionally centred on it.
    const auto line = [](const char *background, SDL_Point at, bool centred = false) {
        return Frame{[=](Canvas &canvas) {
            canvas.background(background);
            canvas.text("Harbour Master Quill", at, canvas.font(), CYAN, centred);
        }};
    };
    // A centred hint in the small font with the status panel drawn over it.
    const auto status_over = [](const char *hint) {
        return Frame{[=](Canvas &canvas) {
            canvas.background("Zanto_UI_BG_blue");
            canvas.text(hint, {512, 535}, canvas.small(), PALE, true);
            canvas.draw_status("Accessibility audio on");
        }};
    };
    // The status line drawn alone at the top-left corner its panel had.
    const Frame status_line_alone = [](Canvas &canvas) {
        canvas.background("Zanto_UI_BG_blue");
        int w = 0, h = 0;
        // Repeats the status panel's placement, centred on (512, 548) with 14 pixels of inset
        // across and 8 down, so this line's corner matches the panel's and only the drawing kind
        // tells their imprints apart.
        TTF_SizeUTF8(canvas.small(), "Accessibility audio on", &w, &h);
        canvas.text("Accessibility audio on", {512 - w / 2 - 14, 548 - h / 2 - 8}, canvas.small(),
                    PALE);
    };
    // The disc puts different pixels under part of the line at the same place and background.
    const Frame over_a_disc = [](Canvas &canvas) {
        canvas.background("Zanto_UI_BG_blue");
        canvas.disc({150, 112}, 9, RED);
        canvas.text("Harbour Master Quill", {100, 100}, canvas.font(), CYAN);
    };
    // Order matters: each repeat follows the frame it repeats, so it is drawn through a kept
    // imprint, while the moves, other backgrounds, the disc, cut-off lines and other hints change
    // the key or the pixels under it.
    const struct {
        const char *name;
        Frame frame;
    } frames[] = {
        {"a line", line("Zanto_UI_BG_blue", {100, 100})},
        {"the line again", line("Zanto_UI_BG_blue", {100, 100})},
        {"moved right", line("Zanto_UI_BG_blue", {101, 100})},
        {"moved down", line("Zanto_UI_BG_blue", {100, 101})},
        {"on another background", line("Zanto_UI_BG_red", {100, 100})},
        {"back on the first", line("Zanto_UI_BG_blue", {100, 100})},
        {"over a disc", over_a_disc},
        {"centred", line("Zanto_UI_BG_blue", {512, 505}, true)},
        {"centred again", line("Zanto_UI_BG_blue", {512, 505}, true)},
        {"cut off at the corner", line("Zanto_UI_BG_blue", {900, 560})},
        {"cut off again", line("Zanto_UI_BG_blue", {900, 560})},
        {"cut off on the plain fill", line("missing", {900, 560})},
        {"status over a hint", status_over("SPACE pause   R replay   S skip")},
        {"status again", status_over("SPACE pause   R replay   S skip")},
        {"status over another hint", status_over("F1 / Enter / Esc to close")},
        {"status over the first hint", status_over("SPACE pause   R replay   S skip")},
        {"status alone", status_over("")},
        {"its line alone where the panel was", status_line_alone},
    };
    Canvas &canvas = this->canvas();
    for (const auto &[name, frame] : frames) {
        SCOPED_TRACE(name);
        frame(canvas);
        // The reference canvas, built with only the root, has never kept anything.
        Canvas fresh(root_.path());
        frame(fresh);
        // Any differing pixel means an imprint was stamped over pixels unlike the ones it was kept
        // over.
        EXPECT_EQ(differing_pixels(canvas.surface(), fresh.surface()), 0);
    }
}

} // namespace
} // namespace zanto
