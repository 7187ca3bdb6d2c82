// `cmake --install` of this very build into a scratch prefix: every file lands where the games
// policy puts it and nothing of the build's bookkeeping comes along, the game finds its data in
// the prefix and still does once the prefix is moved, and uninstalling takes it all away again
// but for what the player put there. One test, as every install rewrites the build's manifest.
#include "installed_game.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <string>

namespace zanto {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testing::RunResult;
using testing::TempDir;
namespace fs = std::filesystem;

constexpr int ICON_SIZES[] = {16, 22, 24, 32, 48, 64, 128, 256, 512};

// Every regular file below the folder, as a path relative to it.
std::set<std::string> files_below(const fs::path &folder) {
    std::set<std::string> files;
    if (!fs::exists(folder))
        return files;
    for (const auto &entry : fs::recursive_directory_iterator(folder))
        if (!entry.is_directory())
            files.insert(fs::relative(entry.path(), folder).string());
    return files;
}

// What an install must hold, and nothing more: the programs, the story files, every generated
// sound and picture but the media build's own records, the desktop entry, metadata, icons, manual
// pages and the Debian documents.
std::set<std::string> expected_files() {
    const std::string data = ZANTO_INSTALLED_DATA_ROOT;
    std::set<std::string> files = {
        ZANTO_INSTALLED_GAME_FOLDER "/zanto",
        "bin/zanto-story",
        "share/applications/" ZANTO_APP_ID ".desktop",
        "share/metainfo/" ZANTO_APP_ID ".metainfo.xml",
        "share/doc/zanto/copyright",
        "share/doc/zanto/changelog.gz",
    };
    // The build writes manual pages when help2man is there (make package installs it).
    if (fs::exists(ZANTO_BUILD_DIR "/packaging/zanto.6.gz")) {
        files.insert("share/man/man6/zanto.6.gz");
        files.insert("share/man/man1/zanto-story.1.gz");
    }
    for (const int size : ICON_SIZES) {
        const std::string folder = std::to_string(size) + "x" + std::to_string(size);
        files.insert("share/icons/hicolor/" + folder + "/apps/zanto.png");
    }
    // The story's JSON files, not the notes and map for its authors beside them.
    for (const std::string &story_file : files_below(fs::path(ZANTO_SOURCE_DATA_ROOT) / "data"))
        if (story_file.ends_with(".json"))
            files.insert(data + "/data/" + story_file);
    const fs::path assets = fs::path(ZANTO_SOURCE_DATA_ROOT) / "assets";
    for (const std::string &media : files_below(assets))
        if (!fs::path(media).filename().string().starts_with('.'))
            files.insert(data + "/assets/" + media);
    return files;
}

// The paths of one set that the other lacks.
std::set<std::string> missing_from(const std::set<std::string> &some,
                                   const std::set<std::string> &all) {
    std::set<std::string> missing;
    std::ranges::set_difference(all, some, std::inserter(missing, missing.end()));
    return missing;
}

class Install : public ::testing::Test {
protected:
    fs::path prefix() const { return scratch_.path() / "prefix"; }
    fs::path game_in(const fs::path &prefix) const {
        return prefix / ZANTO_INSTALLED_GAME_FOLDER / "zanto";
    }

    RunResult install() const {
        return testing::run_command("'" ZANTO_CMAKE "' --install '" ZANTO_BUILD_DIR
                                    "' --component zanto --prefix '" +
                                        prefix().string() + "'",
                                    scratch_.path());
    }
    RunResult uninstall() const {
        return testing::run_command("'" ZANTO_CMAKE "' -DMANIFEST='" ZANTO_BUILD_DIR
                                    "/install_manifest_zanto.txt' -P '" ZANTO_BUILD_DIR
                                    "/uninstall.cmake'",
                                    scratch_.path());
    }
    // Starts the game installed below the prefix, saving, caching and keeping its settings in
    // the scratch folder.
    RunResult smoke_test(const fs::path &prefix) const {
        return testing::run_command("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy LOCALAPPDATA='" +
                                        (scratch_.path() / "save").string() + "' XDG_CACHE_HOME='" +
                                        (scratch_.path() / "cache").string() +
                                        "' XDG_CONFIG_HOME='" +
                                        (scratch_.path() / "config").string() + "' '" +
                                        game_in(prefix).string() + "' --smoke-test",
                                    scratch_.path());
    }

    TempDir scratch_;
};

TEST_F(Install, PutsEveryFileInPlaceRunsFromAMovedPrefixAndUninstalls) {
    const RunResult installed = install();
    ASSERT_EQ(installed.exit_status, 0) << installed.errors;
    const std::set<std::string> files = files_below(prefix());
    EXPECT_THAT(missing_from(files, expected_files()), IsEmpty()) << "not installed";
    EXPECT_THAT(missing_from(expected_files(), files), IsEmpty()) << "installed, but not ours";

    const fs::path moved = scratch_.path() / "elsewhere" / "deeper";
    fs::create_directories(moved.parent_path());
    fs::rename(prefix(), moved);
    const RunResult started = smoke_test(moved);
    EXPECT_EQ(started.exit_status, 0) << started.errors;
    // The game reads the moved copy of the story, not the one it was built from.
    const fs::path story = moved / ZANTO_INSTALLED_DATA_ROOT / "data" / "game_data.json";
    const std::string intact = testing::file_text(story);
    std::ofstream(story) << "{";
    const RunResult broken = smoke_test(moved);
    EXPECT_NE(broken.exit_status, 0);
    EXPECT_THAT(broken.errors, HasSubstr(story.string()));
    std::ofstream(story) << intact;
    fs::rename(moved, prefix());

    const fs::path own_folder = (prefix() / ZANTO_INSTALLED_DATA_ROOT).parent_path();
    const fs::path players_note = own_folder / "notes" / "my-route.txt";
    fs::create_directories(players_note.parent_path());
    std::ofstream(players_note) << "Max first, then Amy";
    const RunResult uninstalled = uninstall();
    ASSERT_EQ(uninstalled.exit_status, 0) << uninstalled.errors;
    const std::string kept = fs::relative(players_note, prefix()).string();
    EXPECT_EQ(files_below(prefix()), std::set<std::string>{kept});
    EXPECT_FALSE(fs::exists(prefix() / "share" / "doc" / "zanto"));
    EXPECT_FALSE(fs::exists(prefix() / ZANTO_INSTALLED_DATA_ROOT));

    fs::remove(players_note);
    ASSERT_EQ(install().exit_status, 0);
    ASSERT_EQ(uninstall().exit_status, 0);
    EXPECT_FALSE(fs::exists(own_folder)) << "the game's own folder goes once it is empty";
}

} // namespace
} // namespace zanto
