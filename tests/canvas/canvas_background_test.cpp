#include "canvas_fixture.h"

#include <fstream>

namespace zanto {
namespace {

using testing::CanvasTest;
using testing::Rgb;
using testing::rgb;

using CanvasBackgrounds = CanvasTest;

TEST_F(CanvasBackgrounds, MissingFilesLeaveTheDarkFill) {
    write_background("Zanto_UI_BG_red", 16, 9, [](int, int) { return RED; });
    Canvas &canvas = this->canvas();
    EXPECT_EQ(canvas.image("Zanto_UI_BG_blue"), nullptr);
    EXPECT_EQ(canvas.image("Zanto_UI_MainMenu_BG"), nullptr);
    EXPECT_NE(canvas.image("Zanto_UI_BG_red"), nullptr);
    canvas.background("Zanto_UI_BG_red");
    canvas.background();
    for (auto [x, y] : {std::pair{0, 0}, {512, 288}, {1023, 575}}) {
        EXPECT_EQ(at(x, y), rgb(DARK));
    }
    canvas.background("Zanto_UI_BG_red");
    EXPECT_EQ(at(1023, 575), rgb(RED));
    canvas.background("no such background");
    EXPECT_EQ(at(512, 288), rgb(DARK));
}

TEST_F(CanvasBackgrounds, ImagesAreScaledSmoothlyToTheCanvas) {
    // Black left half, white right half, at a size and aspect of its own.
    write_background("Zanto_UI_BG_blue", 4, 3, [](int x, int) {
        return x < 2 ? SDL_Color{0, 0, 0, 255} : SDL_Color{255, 255, 255, 255};
    });
    write_background("Zanto_UI_BG_log", WIDTH, HEIGHT, [](int x, int y) {
        return SDL_Color{static_cast<Uint8>(x), static_cast<Uint8>(y), 7, 255};
    });
    Canvas &canvas = this->canvas();
    for (const char *name : {"Zanto_UI_BG_blue", "Zanto_UI_BG_log"}) {
        const SDL_Surface *image = canvas.image(name);
        ASSERT_NE(image, nullptr) << name;
        EXPECT_EQ(image->w, WIDTH);
        EXPECT_EQ(image->h, HEIGHT);
        EXPECT_EQ(image->format->format, canvas.surface()->format->format);
    }

    canvas.background();
    EXPECT_EQ(at(0, 288), (Rgb{0, 0, 0}));
    EXPECT_EQ(at(1023, 288), (Rgb{255, 255, 255}));
    int greys = 0;
    for (int x = 0; x < WIDTH; ++x) {
        const int level = at(x, 288)[0];
        greys += level > 0 && level < 255;
    }
    EXPECT_GT(greys, 100) << "a smooth ramp between the halves, not a hard edge";

    canvas.background("Zanto_UI_BG_log");
    EXPECT_EQ(at(200, 100), (Rgb{200, 100, 7})) << "a canvas-sized image is copied unchanged";
    EXPECT_EQ(at(1023, 575), (Rgb{1023 & 0xff, 575 & 0xff, 7}));
}

TEST_F(CanvasBackgrounds, UndecodableFileStopsStartUpNamingIt) {
    write_background("Zanto_UI_BG_blue", 8, 8, [](int, int) { return CYAN; });
    const std::filesystem::path broken = images_folder() / "Zanto_UI_BG_log.png";
    std::ofstream(broken) << "not a picture";
    try {
        canvas();
        FAIL() << "a broken background was accepted";
    } catch (const std::runtime_error &error) {
        EXPECT_NE(std::string{error.what()}.find(broken.string()), std::string::npos)
            << error.what();
    }
}

} // namespace
} // namespace zanto
