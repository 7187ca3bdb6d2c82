/*
 * Checks font lookup and the cache of rendered lines, with SDL_ttf started once for the whole
 * suite. SystemFonts finds a face by family name and boldness, falls back to the default family at
 * the same size for an unknown name and makes bold itself when a family has none. TextCache keys
 * rendered lines by font, colour and text, forgets the least recently used lines once its byte
 * budget is passed, and still renders a single line larger than its budget.
 */
#include "canvas/canvas_fonts.h"
#include "canvas/text_cache.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <string>

namespace zanto {
namespace {

class CanvasText : public ::testing::Test {
protected:
    // SDL_ttf must be started before any font is opened and stays started until the last test of
    // the suite ends.
    static void SetUpTestSuite() { ASSERT_EQ(TTF_Init(), 0) << TTF_GetError(); }
    static void TearDownTestSuite() { TTF_Quit(); }

    SystemFonts fonts;
};

TEST_F(CanvasText, MissingFamilyFallsBackToTheDefaultAtTheSameSize) {
    EXPECT_FALSE(fonts.find_face("zanto no such family", false));
    // An unknown family still opens a font; its height must match the default family's at size 24.
    FontPtr regular = fonts.open("zanto no such family", 24, false);
    FontPtr reference = fonts.open(DEFAULT_FONT_FAMILY, 24, false);
    ASSERT_TRUE(regular && reference);
    EXPECT_STREQ(TTF_FontFaceFamilyName(regular.get()), "DejaVu Sans");
    EXPECT_EQ(TTF_FontHeight(regular.get()), TTF_FontHeight(reference.get()));

    FontPtr bold = fonts.open("zanto no such family", 34, true);
    EXPECT_STREQ(TTF_FontFaceFamilyName(bold.get()), "DejaVu Sans");
    EXPECT_STREQ(TTF_FontFaceStyleName(bold.get()), "Bold") << "the real bold face";
}

TEST_F(CanvasText, FamilyNamesIgnoreBlanksAndCase) {
    const auto face = fonts.find_face("dejavusans", true);
    ASSERT_TRUE(face);
    EXPECT_TRUE(face->bold);
    EXPECT_NE(face->file.find("DejaVuSans-Bold"), std::string::npos) << face->file;
}

TEST_F(CanvasText, BoldIsSynthesisedWhereAFamilyHasNoBoldFace) {
    // A light-only family ships with fonts-dejavu-extra.
    if (!fonts.find_face("DejaVu Sans Light", false)) {
        GTEST_SKIP() << "no installed family without a bold face";
    }
    FontPtr font = fonts.open("DejaVu Sans Light", 34, true);
    EXPECT_STREQ(TTF_FontFaceFamilyName(font.get()), "DejaVu Sans");
    EXPECT_EQ(TTF_GetFontStyle(font.get()), TTF_STYLE_BOLD);
}

TEST_F(CanvasText, CacheForgetsTheLeastRecentlyUsedLinesBeyondItsBudget) {
    FontPtr font = fonts.open(DEFAULT_FONT_FAMILY, 18, false);
    const SDL_Color pale{216, 245, 241, 255};
    std::size_t line_bytes = 0;
    {
        // A budget of 1 << 20 bytes keeps the probe from evicting anything while one line's size
        // is measured.
        TextCache probe(1 << 20);
        probe.render(font.get(), pale, "line 0");
        line_bytes = probe.bytes();
    }
    TextCache cache(line_bytes * 3 + line_bytes / 2);
    for (const char *line : {"line 0", "line 1", "line 2", "line 0", "line 3"}) {
        ASSERT_NE(cache.render(font.get(), pale, line), nullptr);
    }
    EXPECT_TRUE(cache.holds(font.get(), pale, "line 0")) << "used again, so kept";
    EXPECT_FALSE(cache.holds(font.get(), pale, "line 1")) << "least recently used";
    EXPECT_TRUE(cache.holds(font.get(), pale, "line 2"));
    EXPECT_TRUE(cache.holds(font.get(), pale, "line 3"));
    EXPECT_EQ(cache.size(), 3u);
    EXPECT_LE(cache.bytes(), line_bytes * 3 + line_bytes / 2);
    EXPECT_FALSE(cache.holds(font.get(), SDL_Color{47, 235, 225, 255}, "line 0"))
        << "the colour is part of the key";

    // A budget of one byte: a line still renders and is held alone, so size stays 1.
    TextCache tiny(1);
    const std::string long_line(200, 'w');
    EXPECT_NE(tiny.render(font.get(), pale, long_line), nullptr)
        << "a line over budget still draws";
    EXPECT_EQ(tiny.size(), 1u);
    // Empty text renders nothing, and the cache returns null for it.
    EXPECT_EQ(tiny.render(font.get(), pale, ""), nullptr);
}

} // namespace
} // namespace zanto
