/*
 * Tests where the game looks for its data, where it puts the save file, and how
 * ZANTO_RESTORED_CONTENT turns the restored-content overlay on or off. The data test builds a fake
 * install prefix in a temporary directory. With no installed game_data.json, the lookup falls back
 * to the source tree's data root. Once the marker file is written, the lookup picks the installed
 * directory and reports it as packaged. The environment test sets the real variable and unsets it
 * at the end. The save-path test reads a map through an injected Environment lambda, so it touches
 * no real variable.
 */
#include "files/save_file.h"
#include "game/data_places.h"
#include "game/zanto_game.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <map>

namespace zanto {
namespace {

TEST(DataPlaces, InstalledCopyBesideTheProgramWinsOverTheSourceTree) {
    testing::TempDir prefix;
    const auto executable = prefix.path() / "games" / "zanto";
    // Nothing is installed under the prefix yet, so the root is the source tree's data root,
    // compared only after weakly_canonical resolves it.
    EXPECT_FALSE(data_places_for(executable).packaged);
    EXPECT_EQ(data_places_for(executable).root,
              std::filesystem::weakly_canonical(ZANTO_SOURCE_DATA_ROOT));

    // The program sits at prefix/games/zanto and the data at
    // prefix/share/games/zanto/zanto_port/data. The copy is found from the program's place, and
    // writing this one file is what flips the result.
    prefix.write("share/games/zanto/zanto_port/data/game_data.json", "{}");
    const DataPlaces installed = data_places_for(executable);
    EXPECT_TRUE(installed.packaged);
    EXPECT_EQ(installed.root, prefix.path() / "share" / "games" / "zanto" / "zanto_port");
}

TEST(RestoredContentSwitch, OnlyExactlyZeroSwitchesTheOverlayOff) {
    struct Case {
        const char *value; // nullptr: unset
        bool overlay;
    };
    // Only the exact string "0" turns the overlay off. An empty value, padded zeros, "00", "false"
    // and "no" all leave it on, just as when the variable is unset.
    for (const Case &c : {Case{nullptr, true}, Case{"0", false}, Case{"", true}, Case{"1", true},
                          Case{"false", true}, Case{"no", true}, Case{" 0", true}, Case{"0 ", true},
                          Case{"00", true}}) {
        // The unset case removes the variable so that a value left by an earlier case or by the
        // outer environment cannot leak in.
        if (c.value == nullptr)
            unsetenv("ZANTO_RESTORED_CONTENT");
        else
            setenv("ZANTO_RESTORED_CONTENT", c.value, 1);
        EXPECT_EQ(restored_content_from_environment(), c.overlay)
            << (c.value == nullptr ? "unset" : c.value);
    }
    // Leaves the variable unset so that later tests in the same process do not inherit the last
    // case's value.
    unsetenv("ZANTO_RESTORED_CONTENT");
}

// The name becomes the test's name through the lambda at the end of the instantiation, so it must
// stay a valid gtest name.
struct PlaceCase {
    const char *name;
    bool packaged;
    std::map<std::string, std::string> environment;
    std::filesystem::path expected; // relative paths are taken from the working directory
};

class SaveFilePlace : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(SaveFilePlace, FollowsTheBuildAndTheEnvironment) {
    const auto &variables = GetParam().environment;
    // A name missing from the map comes back as nullopt, which means unset. A name mapped to ""
    // comes back as an empty string, and the empty LOCALAPPDATA case depends on that difference.
    const Environment environment = [&variables](const char *name) -> std::optional<std::string> {
        const auto found = variables.find(name);
        return found == variables.end() ? std::nullopt : std::optional(found->second);
    };
    std::filesystem::path expected = GetParam().expected;
    // Relative expectations are resolved here. For example, "ZANTO Skelda Port/savegame.json"
    // becomes the working directory followed by that path, which is what an empty LOCALAPPDATA is
    // expected to yield.
    if (expected.is_relative())
        expected = std::filesystem::current_path() / expected;
    EXPECT_EQ(save_file_path(GetParam().packaged, "/opt/zanto/zanto_port", environment), expected);
}

// When not packaged, the save goes beside the data root even if LOCALAPPDATA is set. When
// packaged, LOCALAPPDATA wins over HOME, even when it is empty. HOME is used only when
// LOCALAPPDATA is absent.
INSTANTIATE_TEST_SUITE_P(Table, SaveFilePlace,
                         ::testing::Values(PlaceCase{"InPlace",
                                                     false,
                                                     {{"LOCALAPPDATA", "/data"}},
                                                     "/opt/zanto/zanto_port/savegame.json"},
                                           PlaceCase{
                                               "LocalAppData",
                                               true,
                                               {{"LOCALAPPDATA", "/data"}, {"HOME", "/home/ada"}},
                                               "/data/ZANTO Skelda Port/savegame.json"},
                                           PlaceCase{"EmptyLocalAppDataIsTheWorkingDirectory",
                                                     true,
                                                     {{"LOCALAPPDATA", ""}, {"HOME", "/home/ada"}},
                                                     "ZANTO Skelda Port/savegame.json"},
                                           PlaceCase{"HomeWithoutLocalAppData",
                                                     true,
                                                     {{"HOME", "/home/ada"}},
                                                     "/home/ada/ZANTO Skelda Port/savegame.json"}),
                         [](const auto &info) { return info.param.name; });

} // namespace
} // namespace zanto
