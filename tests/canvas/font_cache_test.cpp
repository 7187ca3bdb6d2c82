// The fonts chosen on one start are opened by their paths on the next, and every change that
// could change fontconfig's choice sends the next start back to fontconfig. Runs on a private
// fontconfig configuration with a font folder of its own, holding copies of DejaVu fonts.
#include "canvas/canvas_fonts.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zanto {
namespace {

namespace fs = std::filesystem;

const fs::path DEJAVU = "/usr/share/fonts/truetype/dejavu";

// The families the game asks for, one missing and one present, in both weights.
const std::vector<std::pair<std::string, bool>> REQUESTS{
    {"segoeui", false}, {"segoeui", true}, {"DejaVu Serif", false}, {"DejaVu Sans", true}};

// Family and style of an opened font, and whether it is emboldened: what the player sees.
struct Look {
    std::string family;
    std::string style;
    bool emboldened = false;
    bool operator==(const Look &) const = default;
    friend std::ostream &operator<<(std::ostream &out, const Look &look) {
        return out << look.family << " " << look.style << (look.emboldened ? " emboldened" : "");
    }
};

Look look_of(TTF_Font *font) {
    return {TTF_FontFaceFamilyName(font), TTF_FontFaceStyleName(font),
            (TTF_GetFontStyle(font) & TTF_STYLE_BOLD) != 0};
}

class FontCache : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
        if (!fs::exists(DEJAVU / "DejaVuSans.ttf")) {
            GTEST_SKIP() << "DejaVu fonts are not installed";
        }
        fs::create_directories(sans_folder());
        for (const char *file : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"}) {
            fs::copy_file(DEJAVU / file, sans_folder() / file);
        }
        write_configuration(configuration());
        if (const char *previous = std::getenv("FONTCONFIG_FILE")) {
            previous_configuration_ = previous;
        }
        setenv("FONTCONFIG_FILE", configuration().c_str(), 1);
    }
    void TearDown() override {
        if (previous_configuration_) {
            setenv("FONTCONFIG_FILE", previous_configuration_->c_str(), 1);
        } else {
            unsetenv("FONTCONFIG_FILE");
        }
        TTF_Quit();
    }

    fs::path fonts_folder() const { return dir_.path() / "fonts"; }
    // A folder inside the font folder, where the fonts installed at first lie.
    fs::path sans_folder() const { return fonts_folder() / "sans"; }
    fs::path configuration() const { return dir_.path() / "fonts.conf"; }
    fs::path cache_file() const { return dir_.path() / "cache" / "zanto" / "fonts"; }

    void write_configuration(const fs::path &file) const {
        std::ofstream(file) << "<?xml version=\"1.0\"?>\n<fontconfig>\n<dir>"
                            << fonts_folder().string() << "</dir>\n<cachedir>"
                            << (dir_.path() / "fontconfig").string()
                            << "</cachedir>\n</fontconfig>\n";
    }

    // One start: every requested font opened, then the choices remembered.
    std::vector<Look> start(FontFinder &finder) const {
        std::vector<Look> looks;
        for (const auto &[family, bold] : REQUESTS) {
            looks.push_back(look_of(finder.open(family, 18, bold).get()));
        }
        finder.remember();
        return looks;
    }

    // What fontconfig itself gives for every request now.
    static std::vector<Look> fontconfig_looks() {
        SystemFonts fonts;
        std::vector<Look> looks;
        for (const auto &[family, bold] : REQUESTS) {
            looks.push_back(look_of(fonts.open(family, 18, bold).get()));
        }
        return looks;
    }

    testing::TempDir dir_;

private:
    std::optional<std::string> previous_configuration_;
};

TEST_F(FontCache, TheNextStartOpensTheSameFontsWithoutFontconfig) {
    FontFinder first(cache_file());
    const std::vector<Look> chosen = start(first);
    ASSERT_TRUE(first.asked_fontconfig());
    ASSERT_TRUE(fs::exists(cache_file()));
    EXPECT_EQ(chosen, fontconfig_looks());
    EXPECT_EQ(chosen[0].family, "DejaVu Sans") << "segoeui is missing here";
    EXPECT_TRUE(chosen[2] == chosen[0]) << "so is DejaVu Serif";

    FontFinder next(cache_file());
    EXPECT_EQ(start(next), chosen);
    EXPECT_FALSE(next.asked_fontconfig());
}

TEST_F(FontCache, WithoutACacheFileFontconfigIsAskedEveryTime) {
    for (int run = 0; run < 2; ++run) {
        FontFinder finder({});
        EXPECT_EQ(start(finder), fontconfig_looks());
        EXPECT_TRUE(finder.asked_fontconfig());
    }
}

class FontCacheChanges;

struct Change {
    const char *name;
    std::function<void(FontCacheChanges &)> make;

    friend void PrintTo(const Change &change, std::ostream *out) { *out << change.name; }
};

class FontCacheChanges : public FontCache, public ::testing::WithParamInterface<Change> {
public:
    using FontCache::cache_file;
    using FontCache::configuration;
    using FontCache::fonts_folder;
    using FontCache::sans_folder;
    using FontCache::write_configuration;
};

void shift_time(const fs::path &path) {
    fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(10));
}

// After any change fontconfig's choice rests on, the next start asks it again, finds what it
// would find now (a family installed since is no longer missing) and remembers that instead.
TEST_P(FontCacheChanges, SendTheNextStartBackToFontconfig) {
    FontFinder first(cache_file());
    start(first);
    GetParam().make(*this);

    FontFinder next(cache_file());
    const std::vector<Look> looks = start(next);
    EXPECT_TRUE(next.asked_fontconfig());
    EXPECT_EQ(looks, fontconfig_looks());

    FontFinder after(cache_file());
    EXPECT_EQ(start(after), looks);
    EXPECT_FALSE(after.asked_fontconfig()) << "the new choices were remembered";
}

INSTANTIATE_TEST_SUITE_P(
    Changes, FontCacheChanges,
    ::testing::Values(
        Change{"a_family_installed",
               [](FontCacheChanges &test) {
                   fs::copy_file(DEJAVU / "DejaVuSerif.ttf",
                                 test.fonts_folder() / "DejaVuSerif.ttf");
               }},
        Change{"a_family_installed_beside_the_others",
               [](FontCacheChanges &test) {
                   fs::copy_file(DEJAVU / "DejaVuSerif.ttf",
                                 test.sans_folder() / "DejaVuSerif.ttf");
               }},
        Change{"a_family_installed_in_a_new_folder",
               [](FontCacheChanges &test) {
                   fs::create_directories(test.fonts_folder() / "serif");
                   fs::copy_file(DEJAVU / "DejaVuSerif.ttf",
                                 test.fonts_folder() / "serif" / "DejaVuSerif.ttf");
               }},
        Change{"a_chosen_file_replaced",
               [](FontCacheChanges &test) { shift_time(test.sans_folder() / "DejaVuSans.ttf"); }},
        Change{
            "a_chosen_file_removed",
            [](FontCacheChanges &test) { fs::remove(test.sans_folder() / "DejaVuSans-Bold.ttf"); }},
        Change{"the_configuration_edited",
               [](FontCacheChanges &test) { shift_time(test.configuration()); }},
        Change{"another_configuration_chosen",
               [](FontCacheChanges &test) {
                   const fs::path other = test.configuration().parent_path() / "other.conf";
                   test.write_configuration(other);
                   setenv("FONTCONFIG_FILE", other.c_str(), 1);
               }},
        Change{"the_cache_garbled",
               [](FontCacheChanges &test) {
                   std::ofstream(test.cache_file()) << "zanto font choices 1\nface\tsegoeui\n";
               }}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace zanto
