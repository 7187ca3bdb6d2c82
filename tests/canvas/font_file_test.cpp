/*
 * Checks the SDL_RWops that open_font_file gives for a font path. Fonts of one file at different
 * sizes share a single memory mapping, which goes away with the last of them. A file replaced on
 * disk is mapped afresh, while fonts opened before keep the old mapping. The stream reads and
 * seeks like a read-only file. Mappings are counted from /proc/self/maps, so each test works on
 * its own copy of a DejaVu font in a temporary folder.
 */
#include "canvas/font_file.h"

#include "canvas/canvas_handles.h"
#include "support/temp_dir.h"

#include <SDL2/SDL_ttf.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace zanto {
namespace {

namespace fs = std::filesystem;

const fs::path DEJAVU_FOLDER = "/usr/share/fonts/truetype/dejavu";

// How many mappings of the file this process holds, of the file now at that path or of one
// replaced since ("(deleted)").
int mappings_of(const fs::path &file) {
    // Each line of /proc/self/maps ends with the mapped path after a space. A mapping of a file
    // replaced since keeps its old path followed by " (deleted)", so the substring search counts
    // it as well.
    std::ifstream maps("/proc/self/maps");
    int count = 0;
    for (std::string line; std::getline(maps, line);) {
        // The comparison yields a bool, which adds one for each matching line.
        count += line.find(" " + file.string()) != std::string::npos;
    }
    return count;
}

std::string whole_font_file(const fs::path &file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class FontFileTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(TTF_Init(), 0) << TTF_GetError(); }
    static void TearDownTestSuite() { TTF_Quit(); }

    // A font file of the test's own, which nothing else in the process maps.
    fs::path copy_of(const char *font) const {
        const fs::path copy = dir_.path() / font;
        // Copying into the test's own folder keeps mappings of the system copy, held by anything
        // else in the process, out of the count.
        fs::copy_file(DEJAVU_FOLDER / font, copy, fs::copy_options::overwrite_existing);
        return copy;
    }
    static FontPtr open(const fs::path &file, int size) {
        // Passing 1 hands the stream to SDL_ttf, which closes it when the font is closed. The
        // mapping therefore lasts as long as some font made from the file.
        return FontPtr{TTF_OpenFontRW(open_font_file(file.string()), 1, size)};
    }

    testing::TempDir dir_;
};

TEST_F(FontFileTest, SizesOfOneFileShareOneMappingGivenBackWithTheLast) {
    const fs::path sans = copy_of("DejaVuSans.ttf");
    FontPtr small = open(sans, 12);
    FontPtr large = open(sans, 48);
    ASSERT_TRUE(small && large) << TTF_GetError();

    EXPECT_EQ(mappings_of(sans), 1);
    for (TTF_Font *font : {small.get(), large.get()}) {
        const SurfacePtr text{TTF_RenderUTF8_Blended(font, "Aether", {255, 255, 255, 255})};
        EXPECT_TRUE(text && text->w > 0) << TTF_GetError();
    }
    small.reset();
    // The larger font still holds the mapping, so closing the smaller one must not unmap it.
    EXPECT_EQ(mappings_of(sans), 1);
    large.reset();
    EXPECT_EQ(mappings_of(sans), 0);
}

TEST_F(FontFileTest, AFileReplacedSinceItWasMappedIsMappedAgain) {
    const fs::path file = copy_of("DejaVuSans.ttf");
    const FontPtr before = open(file, 24);
    ASSERT_TRUE(before) << TTF_GetError();
    // rename puts a different file at the same path, so the path alone cannot show that the
    // earlier mapping is stale.
    fs::rename(copy_of("DejaVuSans-Bold.ttf"), file);

    const FontPtr after = open(file, 24);
    ASSERT_TRUE(after) << TTF_GetError();
    // The old mapping, now listed as deleted, stays for before, and after has a new one.
    EXPECT_EQ(mappings_of(file), 2);
    EXPECT_STREQ(TTF_FontFaceStyleName(after.get()), "Bold");
    EXPECT_STREQ(TTF_FontFaceStyleName(before.get()), "Book")
        << "the font open before keeps its own";
}

TEST_F(FontFileTest, ReadsAndSeeksAsTheFileWould) {
    const fs::path file = copy_of("DejaVuSans.ttf");
    const std::string bytes = whole_font_file(file);
    SDL_RWops *stream = open_font_file(file.string());
    ASSERT_NE(stream, nullptr) << SDL_GetError();
    const auto size = static_cast<Sint64>(bytes.size());
    EXPECT_EQ(SDL_RWsize(stream), size);

    std::vector<char> read(64);
    EXPECT_EQ(SDL_RWseek(stream, 100, RW_SEEK_SET), 100);
    EXPECT_EQ(SDL_RWread(stream, read.data(), 16, 4), 4u);
    EXPECT_EQ(std::string(read.begin(), read.end()), bytes.substr(100, 64));
    // Reading 64 bytes from 100 left the position at 164, and 10 back gives 154.
    EXPECT_EQ(SDL_RWseek(stream, -10, RW_SEEK_CUR), 154);
    EXPECT_EQ(SDL_RWseek(stream, -40, RW_SEEK_END), size - 40);
    // Only 40 bytes remain, which hold two 16-byte objects (32 bytes) but not a third.
    EXPECT_EQ(SDL_RWread(stream, read.data(), 16, 4), 2u) << "only whole objects, up to the end";
    EXPECT_EQ(std::string(read.begin(), read.begin() + 32), bytes.substr(bytes.size() - 40, 32));
    // A seek past the end stops at the end.
    EXPECT_EQ(SDL_RWseek(stream, 10, RW_SEEK_END), size) << "no reading past the end";
    EXPECT_EQ(SDL_RWread(stream, read.data(), 1, 1), 0u);
    EXPECT_EQ(SDL_RWwrite(stream, "x", 1, 1), 0u);
    SDL_RWclose(stream);
}

} // namespace
} // namespace zanto
