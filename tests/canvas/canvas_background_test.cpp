/*
 * Checks how a Canvas turns PNG files in the scratch images folder into backgrounds. Missing names
 * fall back to the DARK fill. Pictures that exist are scaled smoothly to the canvas size and pixel
 * format. Broken files are reported once through the fixture's report callback, and their screens
 * stay dark. Files refused by their header are reported while the canvas is built; pictures whose
 * header passes are decoded later, either when first shown or one per load_next_background call.
 * The last test runs png_size directly on a header built by hand.
 */
#include "canvas_fixture.h"

#include <gmock/gmock.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <optional>
#include <sys/stat.h>

namespace zanto {
namespace {

using testing::CanvasTest;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testing::Rgb;
using testing::rgb;

using CanvasBackgrounds = CanvasTest;

// Only the red picture exists, so the blue picture that the nameless background() call shows is
// missing here, as is every other name.
TEST_F(CanvasBackgrounds, MissingFilesLeaveTheDarkFill) {
    write_background("Zanto_UI_BG_red", 16, 9, [](int, int) { return RED; });
    Canvas &canvas = this->canvas();
    // The canvas is built here, after the file is written, because canvas() builds it on first
    // use; image() gives null for a name with no file.
    EXPECT_EQ(canvas.image("Zanto_UI_BG_blue"), nullptr);
    EXPECT_EQ(canvas.image("Zanto_UI_MainMenu_BG"), nullptr);
    EXPECT_NE(canvas.image("Zanto_UI_BG_red"), nullptr);
    canvas.background("Zanto_UI_BG_red");
    // The nameless call replaces the red picture just drawn, and with its own picture missing,
    // every sampled point is DARK.
    canvas.background();
    // Two corners and the centre.
    for (auto [x, y] : {std::pair{0, 0}, {512, 288}, {1023, 575}}) {
        EXPECT_EQ(at(x, y), rgb(DARK));
    }
    canvas.background("Zanto_UI_BG_red");
    // A 16 x 9 picture stretched to the canvas still reaches the far corner.
    EXPECT_EQ(at(1023, 575), rgb(RED));
    // An unknown name clears the red picture back to DARK rather than leaving the previous frame
    // on screen.
    canvas.background("no such background");
    EXPECT_EQ(at(512, 288), rgb(DARK));
}

TEST_F(CanvasBackgrounds, ImagesAreScaledSmoothlyToTheCanvas) {
    // Black left half, white right half, at a size and aspect of its own.
    write_background("Zanto_UI_BG_blue", 4, 3, [](int x, int) {
        return x < 2 ? SDL_Color{0, 0, 0, 255} : SDL_Color{255, 255, 255, 255};
    });
    // Red and green carry x and y cut to a byte, so each copied pixel can be checked against its
    // position.
    write_background("Zanto_UI_BG_log", WIDTH, HEIGHT, [](int x, int y) {
        return SDL_Color{static_cast<Uint8>(x), static_cast<Uint8>(y), 7, 255};
    });
    Canvas &canvas = this->canvas();
    for (const char *name : {"Zanto_UI_BG_blue", "Zanto_UI_BG_log"}) {
        const SDL_Surface *image = canvas.image(name);
        ASSERT_NE(image, nullptr) << name;
        // Stored images are already resized to the canvas and converted to its pixel format,
        // whatever size the file had.
        EXPECT_EQ(image->w, WIDTH);
        EXPECT_EQ(image->h, HEIGHT);
        EXPECT_EQ(image->format->format, canvas.surface()->format->format);
    }

    // The nameless call shows the blue picture: the 4 x 3 black and white halves.
    canvas.background();
    EXPECT_EQ(at(0, 288), (Rgb{0, 0, 0}));
    EXPECT_EQ(at(1023, 288), (Rgb{255, 255, 255}));
    // Counts strictly grey levels along row 288; a nearest-pixel stretch of a pure black and white
    // source could give only 0 and 255.
    int greys = 0;
    for (int x = 0; x < WIDTH; ++x) {
        const int level = at(x, 288)[0];
        greys += level > 0 && level < 255;
    }
    EXPECT_GT(greys, 100) << "a smooth ramp between the halves, not a hard edge";

    canvas.background("Zanto_UI_BG_log");
    EXPECT_EQ(at(200, 100), (Rgb{200, 100, 7})) << "a canvas-sized image is copied unchanged";
    // Red and green wrap at 256: 1023 & 0xff is 255 and 575 & 0xff is 63.
    EXPECT_EQ(at(1023, 575), (Rgb{1023 & 0xff, 575 & 0xff, 7}));
}

// The first bytes of a PNG file: its signature and a header chunk giving the size. The chunk's
// checksum is left wrong on purpose: a decoder that got this far would fail on it instead.
std::string png_header(std::uint32_t width, std::uint32_t height) {
    std::string bytes{"\x89PNG\r\n\x1a\n", 8};
    bytes += std::string{"\0\0\0\x0dIHDR", 8};
    // Width then height, each big-endian, most significant byte first: 4097 (0x1001) becomes the
    // bytes 0, 0, 0x10, 0x01.
    for (std::uint32_t value : {width, height}) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            bytes.push_back(static_cast<char>((value >> shift) & 0xff));
        }
    }
    // 33 bytes in all: 8 of signature, 8 of length and type, 8 of size and 9 more that close the
    // chunk.
    return bytes + std::string{"\x08\x02\0\0\0\0\0\0\0", 9};
}

// One way to spoil the log picture, with what its single report must contain.
struct BrokenBackground {
    const char *name;
    // make receives the path the canvas will look for and puts the broken thing there.
    std::function<void(const std::filesystem::path &file)> make;
    const char *says;     // what the message gives as the reason
    bool said_at_startup; // refused by its header, before any screen asks for it

    // Lets gtest show the case name in failure messages instead of the object's bytes.
    friend void PrintTo(const BrokenBackground &given, std::ostream *out) { *out << given.name; }
};

void write_bytes(const std::filesystem::path &file, const std::string &bytes) {
    // The temporary stream is flushed and closed at the end of the statement, before the canvas
    // opens the file; an empty string leaves a zero-byte file.
    std::ofstream(file, std::ios::binary) << bytes;
}

class BrokenBackgrounds : public CanvasTest,
                          public ::testing::WithParamInterface<BrokenBackground> {};

// A background that cannot be used leaves its screens dark and is reported once, naming the
// file, however often a screen asks for it; the game goes on, with the good ones intact.
TEST_P(BrokenBackgrounds, AreReportedOnceAndDrawDark) {
    // A good picture under another name, to show that the broken one does not disturb it.
    write_background("Zanto_UI_BG_blue", 8, 8, [](int, int) { return CYAN; });
    const std::filesystem::path broken = images_folder() / "Zanto_UI_BG_log.png";
    // Made before canvas() so that the check run while the canvas is built sees it.
    GetParam().make(broken);

    Canvas &canvas = this->canvas();
    // Header-refused files are reported while the canvas is built; a file whose header passes is
    // not reported until a decode is tried.
    EXPECT_EQ(reports().size(), GetParam().said_at_startup ? 1u : 0u);
    for (int frame = 0; frame < 3; ++frame) {
        canvas.background("Zanto_UI_BG_log");
        EXPECT_EQ(at(512, 288), rgb(DARK));
        // Drains every pending decode each round, so a picture whose header passed gets its decode
        // attempt in the first round and must not be retried or re-reported later.
        while (canvas.load_next_background()) {
        }
    }
    canvas.background();
    // The blue picture, drawn by the nameless call, is still intact.
    EXPECT_EQ(at(512, 288), rgb(CYAN));

    ASSERT_EQ(reports().size(), 1u);
    // The report names the full path as well as the reason.
    EXPECT_THAT(reports()[0], HasSubstr(broken.string()));
    EXPECT_THAT(reports()[0], HasSubstr(GetParam().says));
}

// Each case becomes a test named after its name field by the last lambda; 4096 x 2304 passes the
// size check that refuses 4097 x 2304, so its report waits until decoding.
INSTANTIATE_TEST_SUITE_P(
    Files, BrokenBackgrounds,
    ::testing::Values(
        BrokenBackground{"text", [](const auto &file) { write_bytes(file, "not a picture"); },
                         "not a PNG picture", true},
        BrokenBackground{"empty", [](const auto &file) { write_bytes(file, ""); },
                         "not a PNG picture", true},
        // 1 MB on disk would need 1.6 GB decoded: refused from its header alone.
        BrokenBackground{"huge",
                         [](const auto &file) { write_bytes(file, png_header(20000, 20000)); },
                         "20000 x 20000 pixels", true},
        BrokenBackground{"one_pixel_too_wide",
                         [](const auto &file) { write_bytes(file, png_header(4097, 2304)); },
                         "4097 x 2304 pixels", true},
        BrokenBackground{"largest_accepted_but_cut_short",
                         [](const auto &file) { write_bytes(file, png_header(4096, 2304)); },
                         "cannot be decoded", false},
        BrokenBackground{"folder",
                         [](const auto &file) { std::filesystem::create_directories(file); },
                         "not a regular file", true},
        // Opening a pipe for reading would wait for a writer forever.
        BrokenBackground{"named_pipe",
                         [](const auto &file) { ASSERT_EQ(mkfifo(file.c_str(), 0600), 0); },
                         "not a regular file", true}),
    [](const auto &info) { return std::string(info.param.name); });

// A valid 64 x 36 PNG truncated to half its bytes keeps its header intact, so it passes the check
// at construction and fails only when decoded.
TEST_F(CanvasBackgrounds, APictureCutShortIsReportedWhenFirstShown) {
    write_background("Zanto_UI_BG_red", 64, 36, [](int x, int y) {
        return SDL_Color{static_cast<Uint8>(x * 4), static_cast<Uint8>(y * 7), 99, 255};
    });
    const std::filesystem::path file = images_folder() / "Zanto_UI_BG_red.png";
    std::filesystem::resize_file(file, std::filesystem::file_size(file) / 2);

    Canvas &canvas = this->canvas();
    EXPECT_THAT(reports(), IsEmpty()) << "its header is fine";
    // Showing it forces the decode, which fails: the screen stays dark and one report is made.
    canvas.background("Zanto_UI_BG_red");

    EXPECT_EQ(at(512, 288), rgb(DARK));
    EXPECT_THAT(reports(), ElementsAre(HasSubstr("cannot be decoded")));
}

TEST_F(CanvasBackgrounds, WaitingPicturesAreDecodedOneAtATime) {
    // Every listed background exists, so each one is waiting to be decoded after construction.
    for (const char *name : BACKGROUND_NAMES) {
        write_background(name, 4, 4, [](int, int) { return RED; });
    }
    Canvas &canvas = this->canvas();
    int decoded = 0;
    // Each call decodes one picture and returns whether it did; the loop counts the steps until
    // none is left.
    while (canvas.load_next_background()) {
        ++decoded;
    }
    EXPECT_EQ(decoded, 4);
    // The main-menu picture, already decoded, is shown, and the queue stays empty afterwards.
    canvas.background("Zanto_UI_MainMenu_BG");
    EXPECT_EQ(at(0, 0), rgb(RED));
    EXPECT_FALSE(canvas.load_next_background());
}

TEST(PngSize, ReadsTheHeaderOrNothing) {
    const std::string header = png_header(1024, 576);
    // png_size takes raw bytes and a length, so the string's bytes are passed as they are.
    const auto *bytes = reinterpret_cast<const unsigned char *>(header.data());
    const std::optional<PictureSize> size = png_size(bytes, header.size());
    ASSERT_TRUE(size);
    EXPECT_EQ(size->width, 1024u);
    EXPECT_EQ(size->height, 576u);

    // 24 bytes reach the end of the height: 8 of signature, 4 of length, 4 of type, then 4 each
    // for width and height; 23 cuts off the last height byte.
    EXPECT_FALSE(png_size(bytes, 23)) << "cut inside the size";
    std::string not_header = header;
    // Offset 12 holds the chunk type; any type other than the header chunk gives nothing.
    not_header.replace(12, 4, "IDAT");
    EXPECT_FALSE(png_size(reinterpret_cast<const unsigned char *>(not_header.data()), 24));
    std::string not_png = header;
    // A changed signature byte also gives nothing.
    not_png[1] = 'J';
    EXPECT_FALSE(png_size(reinterpret_cast<const unsigned char *>(not_png.data()), 24));
}

} // namespace
} // namespace zanto
