// Runs the real game binary headless, installed into a scratch prefix with a copy of the
// shipped data, and checks how start-up ends.
#include "installed_game.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

namespace zanto {
namespace {

using ::testing::HasSubstr;
using testing::InstalledGame;
using testing::RunResult;
namespace fs = std::filesystem;

TEST(SmokeTest, BuildsEverythingAndExitsZero) {
    const InstalledGame game;
    const RunResult result = game.run("--smoke-test");
    EXPECT_EQ(result.exit_status, 0) << result.errors;
}

TEST(SmokeTest, OtherArgumentsAreIgnored) {
    const InstalledGame game;
    EXPECT_EQ(game.run("--whatever --smoke-test more").exit_status, 0);
}

TEST(SmokeTest, MissingOrMalformedContentStopsStartUpNamingTheFile) {
    struct Case {
        const char *file;
        const char *contents; // nullptr: remove the file
    };
    for (const Case &c :
         {Case{"game_data.json", nullptr}, Case{"game_data.json", "{\"signals\": 3"},
          Case{"game_data.json", "{\"signals\": [{}], \"initial_tags\": {}}"},
          Case{"media_manifest.json", nullptr}, Case{"restored_content.json", "[1, 2"}}) {
        const InstalledGame game;
        if (c.contents == nullptr)
            fs::remove(game.data_file(c.file));
        else
            std::ofstream(game.data_file(c.file)) << c.contents;
        const RunResult result = game.run("--smoke-test");
        EXPECT_NE(result.exit_status, 0) << c.file;
        EXPECT_THAT(result.errors, HasSubstr(game.data_file(c.file).string())) << c.file;
    }
}

} // namespace
} // namespace zanto
