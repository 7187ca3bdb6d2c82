// Runs the real game binary headless, installed into a scratch prefix with a copy of the
// shipped data, and checks how start-up ends.
#include "support/temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace zanto {
namespace {

using ::testing::HasSubstr;
namespace fs = std::filesystem;

struct RunResult {
    int exit_status = -1;
    std::string errors;
};

// A scratch install: <prefix>/bin/zanto and <prefix>/share/zanto/zanto_port.
class InstalledGame {
public:
    InstalledGame() {
        fs::create_directories(prefix_.path() / "bin");
        fs::copy_file(ZANTO_BINARY, binary());
        fs::create_directories(data_root());
        fs::copy(fs::path(ZANTO_SOURCE_DATA_ROOT) / "data", data_root() / "data",
                 fs::copy_options::recursive);
        const fs::path images = fs::path(ZANTO_SOURCE_DATA_ROOT) / "assets" / "images";
        if (fs::exists(images)) {
            fs::create_directories(data_root() / "assets");
            fs::copy(images, data_root() / "assets" / "images", fs::copy_options::recursive);
        }
    }

    fs::path binary() const { return prefix_.path() / "bin" / "zanto"; }
    fs::path data_root() const { return prefix_.path() / "share" / "zanto" / "zanto_port"; }
    fs::path data_file(const char *name) const { return data_root() / "data" / name; }

    RunResult run(const std::string &arguments) const {
        const fs::path errors = prefix_.path() / "stderr.txt";
        const std::string command = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy LOCALAPPDATA='" +
                                    prefix_.path().string() + "' '" + binary().string() + "' " +
                                    arguments + " 2>'" + errors.string() + "' >/dev/null";
        RunResult result;
        const int status = std::system(command.c_str());
        result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::ifstream stream(errors);
        std::ostringstream text;
        text << stream.rdbuf();
        result.errors = text.str();
        return result;
    }

private:
    testing::TempDir prefix_;
};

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
