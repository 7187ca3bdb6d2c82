#include "canvas/backgrounds.h"
#include "canvas/fitted_picture_cache.h"
#include "canvas_fixture.h"
#include "support/full_disk.h"
#include "support/temp_dir.h"

#include <gmock/gmock.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <random>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zanto {
namespace {

using testing::CanvasTest;
using testing::file_bytes;
using testing::FullDisk;
using ::testing::IsEmpty;
using testing::Rgb;
using testing::rgb;

using Size = std::array<int, 2>;
constexpr SDL_Point SIZE{64, 36};
constexpr Size FITTED{SIZE.x, SIZE.y};
constexpr Uint32 FORMAT = SDL_PIXELFORMAT_ARGB8888;
constexpr const char *MENU = "Zanto_UI_MainMenu_BG";
constexpr const char *BLUE = "Zanto_UI_BG_blue";
constexpr SDL_Color GREEN{20, 200, 60, 255};

// Backgrounds fitted to a small canvas, with their copies kept in a scratch cache folder.
class FittedBackgrounds : public CanvasTest {
public:
    std::filesystem::path cache_folder() const { return root_.path() / "cache"; }
    std::filesystem::path source(const char *name) const {
        return images_folder() / (std::string{name} + ".png");
    }
    std::filesystem::path copy_of(const char *name) const {
        return FittedPictureCache(cache_folder()).copy_of(source(name));
    }

    // The backgrounds as the next start of the game sees them.
    Backgrounds start() {
        return Backgrounds(images_folder(), BACKGROUND_NAMES, FORMAT, SIZE,
                           FittedPictureCache(cache_folder()),
                           [this](const std::string &fault) { faults_.push_back(fault); });
    }

    void paint(const char *name, SDL_Color color, int width = 16, int height = 9) {
        write_background(name, width, height, [color](int, int) { return color; });
    }

    // The middle pixel of the named picture and its size, as a screen would get them.
    static std::pair<Rgb, Size> shown(Backgrounds &backgrounds, const char *name) {
        const SDL_Surface *picture = backgrounds.get(name);
        if (!picture) {
            return {Rgb{-1, -1, -1}, Size{0, 0}};
        }
        return {rgb_at(picture, picture->w / 2, picture->h / 2), Size{picture->w, picture->h}};
    }

    // Writes over the copy of name a valid copy of the same file showing color at size.
    void forge_copy(const char *name, SDL_Color color, SDL_Point size = SIZE) {
        SurfacePtr picture{SDL_CreateRGBSurfaceWithFormat(0, size.x, size.y, 32, FORMAT)};
        SDL_FillRect(picture.get(), nullptr,
                     SDL_MapRGB(picture->format, color.r, color.g, color.b));
        struct stat status {};
        ASSERT_EQ(::stat(source(name).c_str(), &status), 0);
        ASSERT_TRUE(FittedPictureCache(cache_folder()).store(source(name), status, *picture));
    }

    // The names in the cache folder that are not copies: temporary files of unfinished writes.
    std::vector<std::string> temporary_files() const {
        std::vector<std::string> names;
        for (const auto &entry : std::filesystem::directory_iterator(cache_folder())) {
            if (entry.path().extension() != ".pixels") {
                names.push_back(entry.path().filename().string());
            }
        }
        return names;
    }

    std::vector<std::string> faults_;
};

TEST_F(FittedBackgrounds, LaterStartsShowTheKeptCopyWithoutDecoding) {
    for (const char *name : BACKGROUND_NAMES) {
        paint(name, RED);
    }
    Backgrounds first = start();
    EXPECT_EQ(shown(first, MENU), std::pair(rgb(RED), FITTED));
    int decoded = 0;
    while (first.load_next()) {
        ++decoded;
    }
    EXPECT_EQ(decoded, 3) << "the menu's picture was made ready when first shown";
    for (const char *name : BACKGROUND_NAMES) {
        EXPECT_TRUE(std::filesystem::is_regular_file(copy_of(name))) << name;
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(cache_folder()), {}), 4)
        << "no temporary file is left behind";

    // A copy that still matches its file is shown as it is: these pixels never came from a PNG.
    forge_copy(MENU, GREEN);
    Backgrounds next = start();
    EXPECT_EQ(shown(next, MENU), std::pair(rgb(GREEN), FITTED));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(next.get(MENU)->pixels) % alignof(Uint32), 0u)
        << "SDL reads the pixels as whole 32-bit words";
    EXPECT_FALSE(next.load_next()) << "every picture has a copy: nothing is left to decode";
    EXPECT_EQ(shown(next, BLUE), std::pair(rgb(RED), FITTED));
    EXPECT_THAT(faults_, IsEmpty());
}

struct SourceChange {
    const char *name;
    std::function<void(FittedBackgrounds &, const std::filesystem::path &)> change;

    friend void PrintTo(const SourceChange &given, std::ostream *out) { *out << given.name; }
};

class ChangedPictures : public FittedBackgrounds,
                        public ::testing::WithParamInterface<SourceChange> {};

// A picture changed after its copy was made is decoded again, shown as it is now, and its copy
// is made anew.
TEST_P(ChangedPictures, AreDecodedAgain) {
    paint(BLUE, RED);
    Backgrounds first = start();
    ASSERT_EQ(shown(first, BLUE).first, rgb(RED));

    GetParam().change(*this, source(BLUE));
    Backgrounds next = start();
    EXPECT_EQ(shown(next, BLUE), std::pair(rgb(GREEN), FITTED));
    EXPECT_TRUE(FittedPictureCache(cache_folder()).holds(source(BLUE), FORMAT, SIZE));
    EXPECT_THAT(faults_, IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Sources, ChangedPictures,
    ::testing::Values(
        SourceChange{"rewritten_at_another_size",
                     [](auto &test, const auto &) { test.paint(BLUE, GREEN, 20, 11); }},
        SourceChange{"rewritten_at_the_same_length_later",
                     [](auto &test, const auto &file) {
                         const auto before = std::filesystem::last_write_time(file);
                         test.paint(BLUE, GREEN);
                         std::filesystem::last_write_time(file, before + std::chrono::seconds(2));
                     }},
        SourceChange{"replaced_by_another_file",
                     [](auto &test, const auto &file) {
                         // Moved aside first, so the new file cannot reuse its number.
                         const auto old = file.parent_path() / "old.png";
                         std::filesystem::rename(file, old);
                         test.paint(BLUE, GREEN);
                         std::filesystem::remove(old);
                     }}),
    [](const auto &info) { return std::string(info.param.name); });

struct DamagedCopy {
    const char *name;
    std::function<void(FittedBackgrounds &, const std::filesystem::path &copy)> damage;
    bool remade = true; // a good copy takes its place

    friend void PrintTo(const DamagedCopy &given, std::ostream *out) { *out << given.name; }
};

class DamagedCopies : public FittedBackgrounds,
                      public ::testing::WithParamInterface<DamagedCopy> {};

// A copy that is not exactly what its header promises, or promises another file or layout,
// is never shown: the file is decoded again and the copy made anew. The copy shows another
// colour than its file before it is damaged, so showing it would be seen.
TEST_P(DamagedCopies, AreNeverShown) {
    paint(BLUE, RED);
    Backgrounds first = start();
    ASSERT_EQ(shown(first, BLUE).first, rgb(RED));
    forge_copy(BLUE, GREEN);

    GetParam().damage(*this, copy_of(BLUE));
    Backgrounds next = start();
    EXPECT_EQ(shown(next, BLUE), std::pair(rgb(RED), FITTED));
    EXPECT_EQ(FittedPictureCache(cache_folder()).holds(source(BLUE), FORMAT, SIZE),
              GetParam().remade);
    EXPECT_THAT(faults_, IsEmpty());
}

void append(const std::filesystem::path &file, const std::string &bytes) {
    std::ofstream(file, std::ios::binary | std::ios::app) << bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Copies, DamagedCopies,
    ::testing::Values(
        DamagedCopy{"cut_short",
                    [](auto &, const auto &copy) {
                        std::filesystem::resize_file(copy, std::filesystem::file_size(copy) - 1);
                    }},
        DamagedCopy{"one_byte_too_long", [](auto &, const auto &copy) { append(copy, "x"); }},
        DamagedCopy{"one_pixel_changed",
                    [](auto &, const auto &copy) {
                        std::fstream file(copy, std::ios::binary | std::ios::in | std::ios::out);
                        file.seekp(-7, std::ios::end);
                        file.put('#');
                    }},
        DamagedCopy{"empty",
                    [](auto &, const auto &copy) { std::filesystem::resize_file(copy, 0); }},
        DamagedCopy{"header_garbled",
                    [](auto &, const auto &copy) {
                        std::fstream file(copy, std::ios::binary | std::ios::in | std::ios::out);
                        file.seekp(30);
                        file.put('#');
                    }},
        DamagedCopy{"fitted_to_another_size",
                    [](auto &test, const auto &) {
                        test.forge_copy(BLUE, GREEN, {32, 18});
                    }},
        DamagedCopy{"a_folder_in_its_place",
                    [](auto &, const auto &copy) {
                        std::filesystem::remove(copy);
                        std::filesystem::create_directory(copy);
                    },
                    false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(FittedBackgrounds, ACacheThatCannotBeWrittenKeepsPicturesInMemory) {
    paint(MENU, RED);
    paint(BLUE, CYAN);
    std::ofstream(cache_folder()) << "a file where the folder should be";
    Backgrounds backgrounds = start();

    const SDL_Surface *menu = backgrounds.get(MENU);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(rgb_at(menu, 0, 0), rgb(RED));
    while (backgrounds.load_next()) {
    }
    EXPECT_EQ(shown(backgrounds, BLUE).first, rgb(CYAN));
    EXPECT_EQ(backgrounds.get(MENU), menu) << "kept, not decoded again";
    EXPECT_THAT(faults_, IsEmpty());
}

TEST_F(FittedBackgrounds, APictureLetGoOfComesBackWhenItsCopyIsGone) {
    paint(MENU, RED);
    paint(BLUE, CYAN);
    Backgrounds backgrounds = start();
    ASSERT_EQ(shown(backgrounds, MENU).first, rgb(RED));
    ASSERT_EQ(shown(backgrounds, BLUE).first, rgb(CYAN));

    std::filesystem::remove_all(cache_folder());
    EXPECT_EQ(shown(backgrounds, MENU), std::pair(rgb(RED), FITTED));
    EXPECT_THAT(faults_, IsEmpty());
}

// A copy on screen is the game's own: another program cutting the copy on disk short (which
// made a mapped copy fault) or rewriting it does not touch a pixel of it.
TEST_F(FittedBackgrounds, ACopyCutShortOrRewrittenWhileOnScreenLeavesThePictureAsItWas) {
    paint(MENU, RED);
    Backgrounds first = start();
    ASSERT_EQ(shown(first, MENU).first, rgb(RED));
    forge_copy(MENU, GREEN);
    Backgrounds next = start();
    const SDL_Surface *picture = next.get(MENU);
    ASSERT_NE(picture, nullptr);

    for (const std::uintmax_t length : {std::uintmax_t{0}, std::uintmax_t{100}}) {
        std::filesystem::resize_file(copy_of(MENU), length);
        int not_green = 0;
        for (int y = 0; y < picture->h; ++y) {
            for (int x = 0; x < picture->w; ++x) {
                not_green += rgb_at(picture, x, y) != rgb(GREEN);
            }
        }
        EXPECT_EQ(not_green, 0) << "after the copy was cut to " << length << " bytes";
    }
    EXPECT_EQ(next.get(MENU), picture) << "kept while on screen, not read again";
    EXPECT_THAT(faults_, IsEmpty());
}

struct PlantedCopy {
    const char *name;
    std::function<void(const std::filesystem::path &copy, const std::filesystem::path &outside)>
        plant;

    friend void PrintTo(const PlantedCopy &given, std::ostream *out) { *out << given.name; }
};

class PlantedLinks : public FittedBackgrounds, public ::testing::WithParamInterface<PlantedCopy> {};

// Links planted in the cache folder, where the copy goes or where earlier games wrote their
// temporary copies, never lead the game to write into a file outside its cache.
TEST_P(PlantedLinks, AreNeverWrittenThrough) {
    paint(BLUE, RED);
    const std::filesystem::path outside = root_.write("precious.txt", "not the game's");
    std::filesystem::create_directories(cache_folder());
    GetParam().plant(copy_of(BLUE), outside);

    Backgrounds backgrounds = start();
    EXPECT_EQ(shown(backgrounds, BLUE), std::pair(rgb(RED), FITTED));
    EXPECT_EQ(std::filesystem::file_size(outside), 14u);
    EXPECT_TRUE(FittedPictureCache(cache_folder()).holds(source(BLUE), FORMAT, SIZE));
    EXPECT_FALSE(std::filesystem::is_symlink(copy_of(BLUE)));
}

std::filesystem::path pid_named(const std::filesystem::path &copy) {
    std::filesystem::path partial = copy;
    return partial += "." + std::to_string(::getpid()) + ".tmp";
}

INSTANTIATE_TEST_SUITE_P(
    Links, PlantedLinks,
    ::testing::Values(PlantedCopy{"hard_link_at_the_copy",
                                  [](const auto &copy, const auto &outside) {
                                      std::filesystem::create_hard_link(outside, copy);
                                  }},
                      PlantedCopy{"symbolic_link_at_the_copy",
                                  [](const auto &copy, const auto &outside) {
                                      std::filesystem::create_symlink(outside, copy);
                                  }},
                      PlantedCopy{"hard_link_at_the_old_temporary_name",
                                  [](const auto &copy, const auto &outside) {
                                      std::filesystem::create_hard_link(outside, pid_named(copy));
                                  }},
                      PlantedCopy{"symbolic_link_at_the_old_temporary_name",
                                  [](const auto &copy, const auto &outside) {
                                      std::filesystem::create_symlink(outside, pid_named(copy));
                                  }}),
    [](const auto &info) { return std::string(info.param.name); });

// A full disk while a copy is written leaves the copy that was there as it was, and no part of
// the new one; the picture is shown from memory.
TEST_F(FittedBackgrounds, AFullDiskKeepsTheOldCopyAndLeavesNoPartOfTheNewOne) {
    paint(BLUE, RED);
    Backgrounds first = start();
    ASSERT_EQ(shown(first, BLUE).first, rgb(RED));
    const std::string old_copy = file_bytes(copy_of(BLUE));
    paint(BLUE, GREEN, 20, 11);

    Backgrounds next = start();
    {
        const FullDisk full;
        EXPECT_EQ(shown(next, BLUE), std::pair(rgb(GREEN), FITTED));
    }
    EXPECT_EQ(file_bytes(copy_of(BLUE)), old_copy);
    EXPECT_THAT(temporary_files(), IsEmpty());
    EXPECT_THAT(faults_, IsEmpty());
}

constexpr int KILLED_STARTS = 40;
constexpr unsigned KILL_SEED = 20270115;
constexpr int LONGEST_WRITE_US = 6000;

// Starts killed while they write copies, again and again, leave at most the temporary file of
// the last one, which the next write of that copy sweeps; the copy itself is at every moment
// either absent or whole.
TEST_F(FittedBackgrounds, StartsKilledWhileWritingLeaveNothingBehindForLong) {
    paint(MENU, RED, 256, 144);
    std::filesystem::create_directories(cache_folder());
    constexpr SDL_Point LARGE{1024, 576};
    const FittedPictureCache cache(cache_folder());
    struct stat status {};
    ASSERT_EQ(::stat(source(MENU).c_str(), &status), 0);
    SurfacePtr picture{SDL_CreateRGBSurfaceWithFormat(0, LARGE.x, LARGE.y, 32, FORMAT)};
    std::mt19937 random(KILL_SEED);
    std::uniform_int_distribution<int> life_us(0, LONGEST_WRITE_US);
    int trials_with_a_leftover = 0;
    for (int trial = 0; trial < KILLED_STARTS; ++trial) {
        const pid_t writer = fork();
        ASSERT_GE(writer, 0);
        if (writer == 0) {
            for (;;) {
                cache.store(source(MENU), status, *picture);
            }
        }
        usleep(static_cast<useconds_t>(life_us(random)));
        kill(writer, SIGKILL);
        ASSERT_EQ(waitpid(writer, nullptr, 0), writer);
        if (std::filesystem::exists(copy_of(MENU))) {
            EXPECT_NE(cache.load(source(MENU), FORMAT, LARGE), nullptr) << "trial " << trial;
        }
        const std::size_t left = temporary_files().size();
        EXPECT_LE(left, 1u) << "trial " << trial;
        trials_with_a_leftover += static_cast<int>(left);
    }
    RecordProperty("trials_with_a_leftover", trials_with_a_leftover);
    ASSERT_TRUE(cache.store(source(MENU), status, *picture));
    EXPECT_THAT(temporary_files(), IsEmpty());
}

} // namespace
} // namespace zanto
