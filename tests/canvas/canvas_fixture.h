// A canvas on the headless video driver over a scratch data root, with helpers to write
// background fixtures and to read colours in a form the test messages can print.
#pragma once

#include "canvas/canvas.h"
#include "support/temp_dir.h"

#include <SDL2/SDL_image.h>
#include <array>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace zanto::testing {

using Rgb = std::array<int, 3>;

inline Rgb rgb(SDL_Color color) {
    return {color.r, color.g, color.b};
}

class CanvasTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        SDL_setenv("SDL_VIDEODRIVER", "dummy", 0);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
    }
    static void TearDownTestSuite() {
        TTF_Quit();
        SDL_Quit();
    }

    // The canvas over the scratch data root, built on first use.
    Canvas &canvas() {
        if (!canvas_) {
            canvas_ = std::make_unique<Canvas>(
                root_.path(), CanvasSetup{.report = [this](const std::string &fault) {
                    reports_.push_back(fault);
                }});
        }
        return *canvas_;
    }

    // What the canvas said it refused, in order.
    const std::vector<std::string> &reports() const { return reports_; }

    // Writes a background image of the given size, painted by paint(x, y) -> colour.
    template <typename Paint>
    void write_background(const std::string &name, int width, int height, Paint paint) {
        SurfacePtr image{
            SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32)};
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const SDL_Color c = paint(x, y);
                auto *row = static_cast<Uint8 *>(image->pixels) + y * image->pitch;
                reinterpret_cast<Uint32 *>(row)[x] = SDL_MapRGBA(image->format, c.r, c.g, c.b, 255);
            }
        }
        std::filesystem::create_directories(images_folder());
        ASSERT_EQ(IMG_SavePNG(image.get(), (images_folder() / (name + ".png")).c_str()), 0);
    }

    std::filesystem::path images_folder() const { return root_.path() / "assets" / "images"; }

    // The colour at (x, y) of any 32-bit surface.
    static Rgb rgb_at(const SDL_Surface *surface, int x, int y) {
        const auto *row = static_cast<const Uint8 *>(surface->pixels) + y * surface->pitch;
        SDL_Color c{};
        SDL_GetRGB(reinterpret_cast<const Uint32 *>(row)[x], surface->format, &c.r, &c.g, &c.b);
        return rgb(c);
    }

    Rgb at(int x, int y) { return rgb(canvas().pixel(x, y)); }

    // A copy of a 32-bit surface, in its format.
    static SurfacePtr copy_of(const SDL_Surface *surface) {
        SurfacePtr copy{
            SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, surface->format->format)};
        for (int y = 0; y < surface->h; ++y) {
            std::memcpy(static_cast<Uint8 *>(copy->pixels) + y * copy->pitch,
                        static_cast<const Uint8 *>(surface->pixels) + y * surface->pitch,
                        std::size_t(surface->w) * 4);
        }
        return copy;
    }

    // How many pixels of two 32-bit surfaces of one size differ in any of their four bytes.
    static int differing_pixels(const SDL_Surface *a, const SDL_Surface *b) {
        int differing = 0;
        for (int y = 0; y < a->h; ++y) {
            const auto *row_a = reinterpret_cast<const Uint32 *>(
                static_cast<const Uint8 *>(a->pixels) + y * a->pitch);
            const auto *row_b = reinterpret_cast<const Uint32 *>(
                static_cast<const Uint8 *>(b->pixels) + y * b->pitch);
            for (int x = 0; x < a->w; ++x) {
                differing += row_a[x] != row_b[x];
            }
        }
        return differing;
    }

    TempDir root_;

private:
    std::vector<std::string> reports_;
    std::unique_ptr<Canvas> canvas_;
};

} // namespace zanto::testing
