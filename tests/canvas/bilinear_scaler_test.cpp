// The game's own smooth scaler against SDL's, and the choice of how frames reach the window.
#include "canvas/bilinear_scaler.h"
#include "canvas/presentation_path.h"
#include "canvas_fixture.h"

#include <algorithm>
#include <cstdlib>

namespace zanto {
namespace {

using testing::CanvasTest;

// The largest difference in any colour channel between two surfaces of one size and format,
// and how many pixels differ at all.
struct Difference {
    int largest = 0;
    int pixels = 0;
};

// Both surfaces must be the same size with 32-bit pixels. Rows are found through the pitch because
// they may be padded. Only the bytes at shifts 0, 8 and 16 are compared, and the top byte never
// is.
Difference difference(const SDL_Surface *a, const SDL_Surface *b) {
    Difference found;
    for (int y = 0; y < a->h; ++y) {
        for (int x = 0; x < a->w; ++x) {
            const Uint32 pa = reinterpret_cast<const Uint32 *>(
                static_cast<const Uint8 *>(a->pixels) + y * a->pitch)[x];
            const Uint32 pb = reinterpret_cast<const Uint32 *>(
                static_cast<const Uint8 *>(b->pixels) + y * b->pitch)[x];
            int largest = 0;
            for (int shift : {0, 8, 16}) {
                largest = std::max(largest,
                                   std::abs(int((pa >> shift) & 0xff) - int((pb >> shift) & 0xff)));
            }
            found.largest = std::max(found.largest, largest);
            // A pixel counts once if any of its compared channels differs.
            found.pixels += largest > 0;
        }
    }
    return found;
}

using SmoothScaler = CanvasTest;

// The target sizes cover scaling down, a non-integer ratio (1365×768) and scaling up past the
// source. A difference of at most 1 per channel allows for rounding.
TEST_F(SmoothScaler, LooksLikeSdlsScalerOnAGameFrame) {
    write_background("Zanto_UI_BG_blue", 1920, 1080, [](int x, int y) {
        return SDL_Color{Uint8(x / 8), Uint8(y / 5), Uint8(40 + (x ^ y) % 32), 255};
    });
    Canvas &canvas = this->canvas();
    canvas.background();
    canvas.draw_header("AETHER", "ACT 2   \u2022   MASK 0x00000139");
    canvas.circle({200, 160}, 30, CYAN, 2);
    canvas.disc({200, 160}, 5, CYAN);
    canvas.text("Layla", {200, 207}, canvas.small(), CYAN, true);
    canvas.draw_yes_no_menu(400, 0);
    canvas.draw_status("Accessibility audio on");
    const SDL_Surface *frame = canvas.surface();
    ASSERT_TRUE(scalable_format(frame->format->format));

    for (SDL_Point size :
         {SDL_Point{1280, 720}, SDL_Point{800, 450}, SDL_Point{1365, 768}, SDL_Point{2048, 1152}}) {
        SCOPED_TRACE(std::to_string(size.x) + " x " + std::to_string(size.y));
        const Uint32 format = frame->format->format;
        SurfacePtr ours{SDL_CreateRGBSurfaceWithFormat(0, size.x, size.y, 32, format)};
        SurfacePtr sdls{SDL_CreateRGBSurfaceWithFormat(0, size.x, size.y, 32, format)};
        // The area covers the whole target and the row span covers every row, so the entire frame
        // is rescaled.
        scale_rows(frame, ours.get(), {0, 0, size.x, size.y}, {0, size.y});
        ASSERT_EQ(
            SDL_SoftStretchLinear(const_cast<SDL_Surface *>(frame), nullptr, sdls.get(), nullptr),
            0);
        const Difference found = difference(ours.get(), sdls.get());
        EXPECT_LE(found.largest, 1) << found.pixels << " pixels differ";
    }
}

// The canvas is 576 rows tall. At 720 rows the scale is 1.25, so canvas row 100 lands near scaled
// row 125 and the blend reaches 124 to 127. The result must contain at_least, stay within 0 to
// area_height, and be at most four rows wider.
TEST(SmoothScalerRows, ChangedCanvasRowsReachTheScaledRowsThatBlendThem) {
    struct Case {
        RowSpan changed;
        int area_height;
        RowSpan at_least; // the scaled rows that read the changed rows
    };
    const Case cases[] = {
        {{100, 101}, 720, {124, 127}}, // 1.25x: one canvas row feeds about three
        {{0, 576}, 720, {0, 720}},     // everything
        {{575, 576}, 720, {718, 720}}, // the last row, clamped at the area's end
        {{0, 1}, 450, {0, 1}},         // scaled down
        {{300, 310}, 288, {150, 155}}, // halved: each scaled row reads two
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.changed.first) + " to " + std::to_string(c.changed.end) +
                     " onto " + std::to_string(c.area_height));
        const RowSpan reached = rows_reading(c.changed, 576, c.area_height);
        EXPECT_LE(reached.first, c.at_least.first);
        EXPECT_GE(reached.end, c.at_least.end);
        EXPECT_GE(reached.first, 0);
        EXPECT_LE(reached.end, c.area_height);
        EXPECT_LE(reached.end - reached.first, c.at_least.end - c.at_least.first + 4)
            << "no more than a row or two beyond the blend";
    }
}

// The renderer string is matched for software rasterisers. An empty string counts as a graphics
// card.
TEST(PresentationPathChoice, SoftwareRasterisersAreToldFromGraphicsCards) {
    struct Case {
        const char *gl_renderer;
        bool software;
    };
    const Case cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Mesa X11 swrast", true},
        {"Software Rasterizer", true},
        {"GDI Generic", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
        {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
        {"", false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(software_rasteriser(c.gl_renderer), c.software) << c.gl_renderer;
    }
}

// "gpu" is matched regardless of case. A null, empty or unknown value yields nullopt.
TEST(PresentationPathChoice, PlayersCanForceEitherWay) {
    EXPECT_EQ(requested_path("gpu"), PresentationPath::gpu);
    EXPECT_EQ(requested_path("GPU"), PresentationPath::gpu);
    EXPECT_EQ(requested_path("surface"), PresentationPath::surface);
    EXPECT_EQ(requested_path(nullptr), std::nullopt);
    EXPECT_EQ(requested_path(""), std::nullopt);
    EXPECT_EQ(requested_path("opengl"), std::nullopt);
}

} // namespace
} // namespace zanto
