// Runs the real game binary headless, installed into a scratch prefix with a copy of the
// shipped data, and checks how start-up ends.
#include "installed_game.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace zanto {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::InstalledGame;
using ::testing::IsEmpty;
using ::testing::Not;
using testing::RunResult;
using ::testing::StartsWith;
namespace fs = std::filesystem;

// The names of the files in a folder; none when it is missing.
std::vector<std::string> file_names(const fs::path &folder) {
    std::vector<std::string> names;
    std::error_code missing;
    for (const auto &entry : fs::directory_iterator(folder, missing))
        names.push_back(entry.path().filename().string());
    return names;
}

// From an empty cache, as on a first start: the menu is shown over its picture, decoded for it
// and kept for the next start.
TEST(SmokeTest, BuildsEverythingAndExitsZero) {
    const InstalledGame game;
    const fs::path backgrounds = game.prefix() / "cache" / "zanto" / "backgrounds";
    ASSERT_THAT(file_names(backgrounds), IsEmpty());
    const RunResult result = game.run("--smoke-test");
    EXPECT_EQ(result.exit_status, 0) << result.errors;
    EXPECT_THAT(file_names(backgrounds), ElementsAre(StartsWith("Zanto_UI_MainMenu_BG-")));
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

// SDL2_mixer, with the dozen decoders it brings, and speech-dispatcher's client are opened by
// the game on threads of their own while it starts, and SDL2_image when a background must be
// decoded (the start above, from an empty cache, shows that it is): the loader must not map
// them before the game starts.
TEST(SmokeTest, LibrariesOpenedWhileRunningAreNotLoadedBeforeTheGameStarts) {
    const InstalledGame game;
    const RunResult loaded = game.run("", "LD_TRACE_LOADED_OBJECTS=1");
    ASSERT_EQ(loaded.exit_status, 0) << loaded.errors;
    ASSERT_THAT(loaded.output, HasSubstr("libSDL2-2.0.so.0")); // the loader's list is there
    for (const char *library :
         {"libSDL2_mixer", "libspeechd", "libmodplug", "libfluidsynth", "libSDL2_image"})
        EXPECT_THAT(loaded.output, Not(HasSubstr(library)));
}

// Lines of the error stream that contain the text.
int lines_with(const std::string &errors, const std::string &text) {
    std::istringstream lines(errors);
    int count = 0;
    for (std::string line; std::getline(lines, line);)
        count += line.find(text) != std::string::npos;
    return count;
}

// Media and platform faults do not stop the game: each is said once on the error stream.
TEST(SmokeTest, BrokenMediaAndNoSoundAreEachReportedOnce) {
    const InstalledGame game;
    const fs::path manifest_file = game.data_file("media_manifest.json");
    nlohmann::ordered_json manifest = nlohmann::ordered_json::parse(std::ifstream(manifest_file));
    manifest["audio"]["mainmenu"] = "data/mainmenu.wav"; // the first clip spoken
    std::ofstream(manifest_file) << manifest.dump();
    std::ofstream(game.data_file("mainmenu.wav")) << "RIFF, but nothing after it";
    const fs::path background = game.data_root() / "assets" / "images" / "Zanto_UI_BG_log.png";
    fs::create_directories(background.parent_path());
    std::ofstream(background) << "not a picture";

    const RunResult result = game.run("--smoke-test");
    EXPECT_EQ(result.exit_status, 0) << result.errors;
    EXPECT_EQ(lines_with(result.errors, game.data_file("mainmenu.wav").string()), 1)
        << result.errors;
    EXPECT_EQ(lines_with(result.errors, background.string()), 1) << result.errors;

    const RunResult silent = game.run("--smoke-test", "SDL_AUDIODRIVER=zanto-no-such-driver");
    EXPECT_EQ(silent.exit_status, 0) << silent.errors;
    EXPECT_EQ(lines_with(silent.errors, "No audio output"), 1) << silent.errors;
}

// ALSA tells of every sound card it cannot find, which means nothing to a player: the terminal
// shows only the game's own lines, its one line about sound included, unless --verbose lets the
// library's messages through.
TEST(SmokeTest, SoundLibraryMessagesShowOnlyWhenVerbose) {
    const InstalledGame game;
    const fs::path config = game.prefix() / "alsa.conf";
    std::ofstream(config) << "pcm.!default { type hw card zanto_no_such_card }\n";
    const std::string missing_card =
        "SDL_AUDIODRIVER=alsa ALSA_CONFIG_PATH='" + config.string() + "'";

    const RunResult quiet = game.run("--smoke-test", missing_card);
    EXPECT_EQ(quiet.exit_status, 0) << quiet.errors;
    EXPECT_EQ(lines_with(quiet.errors, "No audio output"), 1) << quiet.errors;
    std::istringstream lines(quiet.errors);
    for (std::string line; std::getline(lines, line);)
        EXPECT_TRUE(line.starts_with("zanto: ")) << line;

    const RunResult verbose = game.run("--smoke-test --verbose", missing_card);
    EXPECT_EQ(verbose.exit_status, 0) << verbose.errors;
    EXPECT_THAT(verbose.errors, HasSubstr("ALSA lib")) << verbose.errors;
    EXPECT_EQ(lines_with(verbose.errors, "No audio output"), 1) << verbose.errors;
}

} // namespace
} // namespace zanto
