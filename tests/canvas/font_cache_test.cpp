// The fonts chosen on one start are opened by their paths on the next, and every change that
// could change fontconfig's choice sends the next start back to fontconfig. Runs on a private
// fontconfig configuration with a font folder of its own, holding copies of DejaVu fonts.
#include "canvas/canvas_fonts.h"
#include "files/checksum.h"
#include "support/full_disk.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace zanto {
namespace {

namespace fs = std::filesystem;
using testing::file_bytes;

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

// Rewrites the cache with only the lines that keep says to keep, sealed again as the game's
// own writer would: a cache a person pieced together from a real one.
void keep_lines(const fs::path &cache, const std::function<bool(const std::string &)> &keep) {
    const std::string sealed = file_bytes(cache);
    std::istringstream lines{std::string(unseal(sealed).value_or(""))};
    std::string kept;
    for (std::string line; std::getline(lines, line);) {
        if (keep(line)) {
            kept += line + '\n';
        }
    }
    std::ofstream(cache, std::ios::binary | std::ios::trunc) << seal(kept);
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
               }},
        Change{"the_cache_cut_short",
               [](FontCacheChanges &test) {
                   fs::resize_file(test.cache_file(), fs::file_size(test.cache_file()) - 1);
               }},
        Change{"the_cache_without_its_check_line",
               [](FontCacheChanges &test) {
                   const std::string text = file_bytes(test.cache_file());
                   std::ofstream(test.cache_file(), std::ios::trunc)
                       << text.substr(0, text.rfind("check "));
               }},
        Change{"the_cache_made_of_faces_alone",
               [](FontCacheChanges &test) {
                   keep_lines(test.cache_file(), [](const std::string &line) {
                       return !line.starts_with("env\t") && !line.starts_with("watch\t");
                   });
               }},
        Change{"the_cache_without_a_variable",
               [](FontCacheChanges &test) {
                   keep_lines(test.cache_file(), [](const std::string &line) {
                       return !line.starts_with("env\tXDG_DATA_HOME\t");
                   });
               }},
        Change{"a_chosen_file_no_longer_watched",
               [](FontCacheChanges &test) {
                   keep_lines(test.cache_file(), [](const std::string &line) {
                       return !(line.starts_with("watch\t") && line.ends_with("DejaVuSans.ttf"));
                   });
               }}),
    [](const auto &info) { return std::string(info.param.name); });

// A cache whose every check passes but that names a named pipe as a font never lets SDL_ttf
// open the pipe, which would wait for a writer forever: the game goes to fontconfig instead.
// The start runs in a child process that an alarm ends, so a hang fails the test.
TEST_F(FontCache, ACacheNamingAPipeNeverHoldsTheStart) {
    const fs::path pipe = dir_.path() / "pipe.ttf"; // outside the font folders fontconfig scans
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    FontChoices forged;
    for (const auto &request : REQUESTS) {
        forged[request] = FontFace{pipe.string(), 0, request.second};
    }
    fs::create_directories(cache_file().parent_path());
    std::ofstream(cache_file()) << font_cache_text(forged, {}).value();
    ASSERT_EQ(read_font_cache(cache_file()), forged) << "the cache itself is whole and holds";

    EXPECT_EXIT(
        {
            alarm(10);
            FontFinder finder(cache_file());
            const bool as_fontconfig = start(finder) == fontconfig_looks();
            std::exit(as_fontconfig && finder.asked_fontconfig() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(FontCache, OnlyARegularFileIsEverHandedToTheFontLibrary) {
    const fs::path pipe = dir_.path() / "pipe.ttf";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_EXIT(
        {
            alarm(10);
            for (const fs::path &file : {pipe, sans_folder(), fs::path("/dev/zero")}) {
                if (open_face(FontFace{file.string(), 0, false}, 18, false) ||
                    std::string(TTF_GetError()).find(file.string() + " is ") != 0) {
                    std::cerr << file << " was opened: " << TTF_GetError() << '\n';
                    std::exit(1);
                }
            }
            std::exit(open_face(FontFace{(sans_folder() / "DejaVuSans.ttf").string(), 0, false}, 18,
                                false)
                          ? 0
                          : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

struct PlantedLink {
    const char *name;
    std::function<fs::path(const fs::path &cache)> place; // where the link is planted

    friend void PrintTo(const PlantedLink &planted, std::ostream *out) { *out << planted.name; }
};

class FontCacheLinks : public FontCache, public ::testing::WithParamInterface<PlantedLink> {
public:
    using FontCache::cache_file;
};

// Links planted where the cache goes, or where earlier games wrote it before renaming it,
// never lead the game to write into a file outside its cache.
TEST_P(FontCacheLinks, AreNeverWrittenThrough) {
    const fs::path outside = dir_.write("precious.txt", "not the game's");
    fs::create_directories(cache_file().parent_path());
    fs::create_symlink(outside, GetParam().place(cache_file()));

    FontFinder first(cache_file());
    const std::vector<Look> chosen = start(first);
    EXPECT_EQ(file_bytes(outside), "not the game's");
    EXPECT_FALSE(fs::is_symlink(cache_file()));

    FontFinder next(cache_file());
    EXPECT_EQ(start(next), chosen);
    EXPECT_FALSE(next.asked_fontconfig());
}

INSTANTIATE_TEST_SUITE_P(
    Links, FontCacheLinks,
    ::testing::Values(PlantedLink{"at_the_cache", [](const fs::path &cache) { return cache; }},
                      PlantedLink{"at_the_old_temporary_name",
                                  [](const fs::path &cache) {
                                      fs::path partial = cache;
                                      return partial += "." + std::to_string(getpid()) + ".tmp";
                                  }}),
    [](const auto &info) { return std::string(info.param.name); });

// A full disk while the choices are remembered leaves the cache that was there as it was, and
// no part of the new one.
TEST_F(FontCache, AFullDiskKeepsTheOldCacheWhole) {
    FontFinder first(cache_file());
    start(first);
    const std::string old_cache = file_bytes(cache_file());
    shift_time(configuration());

    FontFinder next(cache_file());
    {
        const testing::FullDisk full;
        start(next);
    }
    ASSERT_TRUE(next.asked_fontconfig());
    EXPECT_EQ(file_bytes(cache_file()), old_cache);
    EXPECT_EQ(std::distance(fs::directory_iterator(cache_file().parent_path()), {}), 1)
        << "no temporary file is left";
}

TEST_F(FontCache, WhatAKilledStartLeftIsSweptByTheNextWrite) {
    const fs::path leftover = cache_file().parent_path() / ".fonts.Ab12Cd";
    fs::create_directories(leftover.parent_path());
    std::ofstream(leftover) << "zanto font choices 2\nenv\tHOME";
    FontFinder first(cache_file());
    start(first);
    EXPECT_FALSE(fs::exists(leftover));
    EXPECT_TRUE(fs::exists(cache_file()));
}

} // namespace
} // namespace zanto
