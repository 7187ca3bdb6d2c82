/*
 * Checks where and how the canvas picture lands in windows of any size, first through the pure
 * layout rule presentation_for and then in real windows read back pixel by pixel. A window exactly
 * the canvas's size gets the canvas copied directly; any other size gets it scaled with filtering
 * into the largest area of the canvas's aspect that fits, with black bars around it. The
 * WindowPresentation fixture whitens the window before each present, so a pixel the present leaves
 * alone shows as white, then reads the window through its renderer when it has one and through its
 * surface otherwise. The remaining tests cover the full-screen round trip, the canvas surface's
 * format and the renderer-less path under the headless driver.
 */
#include "canvas_fixture.h"

#include <cstring>
#include <vector>

namespace zanto {
namespace {

using testing::CanvasTest;
using testing::Rgb;
using testing::rgb;

// area is where the canvas lands in the window. Only the exact canvas size is direct; even an
// exact double size is scaled.
TEST(Presentation, ScalesToFitKeepingTheAspectBetweenBars) {
    struct Case {
        int width, height;
        bool direct;
        SDL_Rect area;
    };
    // Worked cases: 1280x1024 is width-bound, 1280 * 576 / 1024 = 720 rows tall, centred at (1024
    // - 720) / 2 = 152; 1366x768 is height-bound, 768 * 1024 / 576 = 1365.33 wide, rounded down to
    // 1365 at x = 0; 1x1 gives 0 rows.
    const Case cases[] = {
        {1024, 576, true, {0, 0, 1024, 576}},
        {2048, 1152, false, {0, 0, 2048, 1152}},
        {1920, 1080, false, {0, 0, 1920, 1080}},
        {1280, 1024, false, {0, 152, 1280, 720}},
        {800, 600, false, {0, 75, 800, 450}},
        {1366, 768, false, {0, 0, 1365, 768}},
        {1000, 576, false, {0, 7, 1000, 562}},
        {1024, 577, false, {0, 0, 1024, 576}},
        {512, 288, false, {0, 0, 512, 288}},
        {1, 1, false, {0, 0, 1, 0}},
        {0, 0, false, {0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const Presentation shown = presentation_for(c.width, c.height);
        EXPECT_EQ(shown.direct, c.direct);
        EXPECT_EQ(shown.area.x, c.area.x);
        EXPECT_EQ(shown.area.y, c.area.y);
        EXPECT_EQ(shown.area.w, c.area.w);
        EXPECT_EQ(shown.area.h, c.area.h);
    }
}

// Fields are filled by read_window; shown and row_is are only meaningful after it.
class WindowPresentation : public CanvasTest {
protected:
    // Draws PALE on the canvas's right half, DARK on its left, and presents it in a window of
    // the given size that showed white before, so that every black pixel is presented.
    void present_halves(int width, int height) {
        Canvas &c = canvas();
        c.background();
        // A radius-0 box from the middle column to the right edge makes a sharp boundary that
        // scaling has to blend.
        c.rounded_box(SDL_Rect{WIDTH / 2, 0, WIDTH / 2, HEIGHT}, 0, PALE);
        SDL_SetWindowSize(c.screen(), width, height);
        SDL_PumpEvents();
        // Whitening right before the present means the black bars must be painted by present
        // itself.
        whiten_window();
        c.present();
        read_window();
    }

    // Paints the whole window white, through its renderer when it has one, else its surface.
    void whiten_window() {
        SDL_Window *window = canvas().screen();
        if (SDL_Renderer *renderer = SDL_GetRenderer(window)) {
            SDL_SetRenderDrawColor(renderer, 255, 255, 255, 255);
            // An ASSERT here leaves only this helper; the calling test goes on, marked failed.
            ASSERT_EQ(SDL_RenderClear(renderer), 0) << SDL_GetError();
            return;
        }
        SDL_Surface *surface = SDL_GetWindowSurface(window);
        ASSERT_NE(surface, nullptr) << SDL_GetError();
        ASSERT_EQ(SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 255, 255, 255)), 0);
    }

    // Reads what the window shows, through its renderer when it has one, else its surface.
    void read_window() {
        SDL_Window *window = canvas().screen();
        if (SDL_Renderer *renderer = SDL_GetRenderer(window)) {
            // The renderer's output size in pixels is what SDL_RenderReadPixels fills, which may
            // not be the window's size.
            ASSERT_EQ(SDL_GetRendererOutputSize(renderer, &width_, &height_), 0);
            pixels_.assign(static_cast<std::size_t>(width_) * height_, 0);
            ASSERT_EQ(SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGB888,
                                           pixels_.data(), width_ * 4),
                      0)
                << SDL_GetError();
            return;
        }
        const SDL_Surface *surface = SDL_GetWindowSurface(window);
        ASSERT_NE(surface, nullptr) << SDL_GetError();
        width_ = surface->w;
        height_ = surface->h;
        pixels_.assign(static_cast<std::size_t>(width_) * height_, 0);
        ASSERT_EQ(SDL_ConvertPixels(width_, height_, surface->format->format, surface->pixels,
                                    surface->pitch, SDL_PIXELFORMAT_RGB888, pixels_.data(),
                                    width_ * 4),
                  0)
            << SDL_GetError();
    }

    Rgb shown(int x, int y) const {
        // Unpacks one RGB888 value: 0x1e90ff gives red 30, green 144, blue 255.
        const Uint32 p = pixels_[static_cast<std::size_t>(y) * width_ + x];
        return {static_cast<int>((p >> 16) & 0xff), static_cast<int>((p >> 8) & 0xff),
                static_cast<int>(p & 0xff)};
    }

    // True only when every pixel of row y has the colour.
    bool row_is(int y, Rgb color) const {
        for (int x = 0; x < width_; ++x) {
            if (shown(x, y) != color) {
                return false;
            }
        }
        return true;
    }

    int width_ = 0, height_ = 0;
    std::vector<Uint32> pixels_;
};

TEST_F(WindowPresentation, CanvasSizedWindowGetsAnExactCopy) {
    canvas().background();
    canvas().draw_header("AETHER", "ACT 1");
    canvas().draw_yes_no_menu(400, 1);
    canvas().present();
    read_window();
    ASSERT_EQ(width_, WIDTH);
    ASSERT_EQ(height_, HEIGHT);
    // Every third row across the full width is compared with the canvas pixel at the same point.
    for (int y = 0; y < HEIGHT; y += 3) {
        for (int x = 0; x < WIDTH; ++x) {
            ASSERT_EQ(shown(x, y), rgb(canvas().pixel(x, y))) << x << ", " << y;
        }
    }
}

TEST_F(WindowPresentation, OtherSizesShowASmoothlyScaledCanvasBetweenBlackBars) {
    present_halves(1280, 1024);
    const Rgb black{0, 0, 0}, dark = rgb(DARK), pale = rgb(PALE);
    // With the area at y = 152 and 720 rows tall, rows 0 to 151 and 872 to 1023 are bars and row
    // 152 is the canvas's first.
    EXPECT_TRUE(row_is(0, black));
    EXPECT_TRUE(row_is(151, black));
    EXPECT_FALSE(row_is(152, black));
    EXPECT_TRUE(row_is(872, black));
    EXPECT_TRUE(row_is(1023, black));
    EXPECT_EQ(shown(0, 500), dark);
    EXPECT_EQ(shown(1279, 500), pale);
    int blended = 0;
    // Columns 620 to 659 straddle window column 640, where the dark and pale halves meet after
    // scaling.
    for (int x = 620; x < 660; ++x) {
        blended += shown(x, 500) != dark && shown(x, 500) != pale;
    }
    EXPECT_GT(blended, 0) << "filtered, not nearest-pixel";

    present_halves(1366, 768);
    // The 1365-wide area starts at x = 0, leaving column 1365 as a one-column bar.
    EXPECT_EQ(shown(1365, 300), black) << "one black column on the right";
    EXPECT_EQ(shown(1364, 300), pale);
    EXPECT_EQ(shown(0, 0), dark);
}

// A 1x1 window's area is 0 rows tall, so no canvas pixel lands and the whitened pixel must turn
// black.
TEST_F(WindowPresentation, WindowTooSmallForAPixelOfCanvasIsBlack) {
    canvas().background();
    canvas().rounded_box(SDL_Rect{0, 0, WIDTH, HEIGHT}, 0, PALE);
    SDL_SetWindowSize(canvas().screen(), 1, 1);
    SDL_PumpEvents();
    whiten_window();
    canvas().present();
    read_window();
    ASSERT_EQ(width_, 1);
    EXPECT_EQ(shown(0, 0), (Rgb{0, 0, 0}));
}

TEST_F(WindowPresentation, FullScreenToggleComesBackToACanvasSizedResizableWindow) {
    Canvas &c = canvas();
    SDL_Window *window = c.screen();
    EXPECT_STREQ(SDL_GetWindowTitle(window), "ZANTO \u2014 Skelda Port");
    EXPECT_FALSE(c.fullscreen());
    // Leaving windowed mode at 800x600 shows that the toggle brings back the canvas size, not the
    // size the window had before.
    SDL_SetWindowSize(window, 800, 600);
    c.toggle_fullscreen();
    EXPECT_TRUE(c.fullscreen());
    EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN);
    c.toggle_fullscreen();
    EXPECT_FALSE(c.fullscreen());
    int width = 0, height = 0;
    SDL_GetWindowSize(window, &width, &height);
    EXPECT_EQ(width, WIDTH);
    EXPECT_EQ(height, HEIGHT);
    const Uint32 flags = SDL_GetWindowFlags(window);
    EXPECT_FALSE(flags & SDL_WINDOW_FULLSCREEN);
    EXPECT_TRUE(flags & SDL_WINDOW_RESIZABLE);
}

TEST_F(WindowPresentation, CanvasIsOpaqueInTheWindowsFormat) {
    // Same format as the window and no alpha channel, so the canvas can be copied into the window
    // without conversion.
    SDL_Surface *surface = canvas().surface();
    EXPECT_EQ(surface->w, WIDTH);
    EXPECT_EQ(surface->h, HEIGHT);
    EXPECT_EQ(surface->format->format, SDL_GetWindowPixelFormat(canvas().screen()));
    EXPECT_FALSE(SDL_ISPIXELFORMAT_ALPHA(surface->format->format));
}

TEST_F(WindowPresentation, WindowWithoutAGraphicsCardIsPresentedThroughItsOwnSurface) {
    // Other drivers may give the window an accelerated renderer, so the renderer-less path is only
    // checked under the headless one.
    if (std::strcmp(SDL_GetCurrentVideoDriver(), "dummy") != 0) {
        GTEST_SKIP() << "only the headless driver is sure to have no accelerated renderer";
    }
    SDL_Window *window = canvas().screen();
    EXPECT_EQ(SDL_GetRenderer(window), nullptr) << "SDL's software renderer is left out";
    const SDL_Surface *window_surface = SDL_GetWindowSurface(window);
    ASSERT_NE(window_surface, nullptr) << SDL_GetError();
    EXPECT_EQ(canvas().surface()->format->format, window_surface->format->format);
}

} // namespace
} // namespace zanto
