// The command line of the installed programs: --help and --version answer without building the
// game (they work with no display), and anything else unknown stops with one line and status 2.
#include "installed_game.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace zanto {
namespace {

using ::testing::HasSubstr;
using testing::InstalledGame;
using ::testing::IsEmpty;
using testing::RunResult;

// A video driver that does not exist: building the game would fail at once.
constexpr const char *NO_DISPLAY = "SDL_VIDEODRIVER=zanto-no-such-driver";

// Splits the text at newlines; a final newline adds no empty line, so "a\n" gives one line.
std::vector<std::string> lines_of(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

TEST(CommandLine, HelpTellsOptionsEnvironmentAndFilesWithoutBuildingTheGame) {
    const InstalledGame game;
    // Both spellings must behave alike; NO_DISPLAY makes any attempt to build the game fail, so
    // status 0 with no errors shows the help was answered first.
    for (const char *option : {"--help", "-h"}) {
        const RunResult result = game.run(option, NO_DISPLAY);
        EXPECT_EQ(result.exit_status, 0) << option << result.errors;
        EXPECT_THAT(result.errors, IsEmpty()) << option;
        for (const char *told :
             {"Usage: zanto [OPTION]...", "--smoke-test", "--verbose", "--version",
              "ZANTO_RESTORED_CONTENT", "ZANTO_RENDERER", "LOCALAPPDATA", "XDG_CACHE_HOME",
              "XDG_CONFIG_HOME", "PREFIX/" ZANTO_INSTALLED_GAME_FOLDER "/zanto",
              "PREFIX/" ZANTO_INSTALLED_DATA_ROOT, "ZANTO Skelda Port/savegame.json",
              "zanto_port/savegame.json", "/zanto/", "zanto/settings.json"})
            EXPECT_THAT(result.output, HasSubstr(told)) << option;
        // Each help line must stay within 79 columns.
        for (const std::string &line : lines_of(result.output))
            EXPECT_LE(line.size(), 79u) << "fits a terminal and the manual page: " << line;
    }
}

TEST(CommandLine, VersionIsTheProjectsOwn) {
    const InstalledGame game;
    const RunResult zanto = game.run("--version", NO_DISPLAY);
    EXPECT_EQ(zanto.exit_status, 0) << zanto.errors;
    EXPECT_EQ(zanto.output, "zanto " ZANTO_VERSION "\n");
    EXPECT_THAT(zanto.errors, IsEmpty());

    // Runs ZANTO_STORY_BINARY directly, with the prefix serving only as the folder for its
    // captured output streams.
    const RunResult story =
        testing::run_command("'" ZANTO_STORY_BINARY "' --version", game.prefix());
    EXPECT_EQ(story.exit_status, 0) << story.errors;
    EXPECT_EQ(story.output, "zanto-story " ZANTO_VERSION "\n");
}

TEST(CommandLine, AnUnknownArgumentStopsWithOneLineAndStatusTwo) {
    struct Case {
        const char *arguments;
        const char *named; // the argument the line must name
    };
    const InstalledGame game;
    // The cases require every argument to be checked before acting: a bogus one after --smoke-test
    // or --help still fails, and --verbose=yes is not taken as --verbose.
    for (const Case &c :
         {Case{"--whatever", "'--whatever'"}, Case{"-x", "'-x'"}, Case{"stray", "'stray'"},
          Case{"--smoke-test --bogus", "'--bogus'"}, Case{"--help --bogus", "'--bogus'"},
          Case{"--verbose=yes", "'--verbose=yes'"}}) {
        const RunResult result = game.run(c.arguments, NO_DISPLAY);
        // Nothing may reach standard output; the single error line must quote the bad argument and
        // point to zanto --help.
        EXPECT_EQ(result.exit_status, 2) << c.arguments;
        EXPECT_THAT(result.output, IsEmpty()) << c.arguments;
        const std::vector<std::string> lines = lines_of(result.errors);
        ASSERT_EQ(lines.size(), 1u) << c.arguments << ": " << result.errors;
        EXPECT_THAT(lines[0], HasSubstr(c.named));
        EXPECT_THAT(lines[0], HasSubstr("zanto --help"));
    }
}

} // namespace
} // namespace zanto
