// A save that the disk refuses: the game says so on the status line, play goes on, and the save
// that was there before stays exactly as it was.
#include "files/save_file.h"
#include "support/full_disk.h"
#include "support/game_fixture.h"

#include "support/temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace zanto {
namespace {

using testing::file_bytes;
using testing::FullDisk;
using testing::GameFixture;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

constexpr uid_t NOBODY = 65534;
const std::string PREVIOUS_SAVE = R"({"mask": 5, "tags": {"kept": 1}})";

// Root writes into any folder: while it lasts, a test run as root checks permissions as an
// ordinary user would meet them.
class AsOrdinaryUser {
public:
    AsOrdinaryUser() : was_root_(geteuid() == 0) {
        if (was_root_) {
            EXPECT_EQ(seteuid(NOBODY), 0);
        }
    }
    ~AsOrdinaryUser() {
        if (was_root_) {
            EXPECT_EQ(seteuid(0), 0);
        }
    }
    AsOrdinaryUser(const AsOrdinaryUser &) = delete;
    AsOrdinaryUser &operator=(const AsOrdinaryUser &) = delete;

private:
    bool was_root_; // whether the effective user must be given back
};

class SaveRefused : public ::testing::Test {
protected:
    // Starts a new game, which saves at once; the game must be on the field with the status.
    void start_new_game() { fixture.press(SDLK_RETURN); }
    // The same over a story saved midway, which NEW GAME asks before replacing.
    void start_new_game_over_save() {
        start_new_game();
        ASSERT_EQ(game.state(), ScreenState::new_game_confirm);
        fixture.press(SDLK_y);
    }

    void expect_refused_and_kept(const std::string &fault) {
        EXPECT_EQ(game.state(), ScreenState::aether) << "play goes on";
        EXPECT_THAT(game.status, StartsWith("Could not save: "));
        EXPECT_THAT(game.status, HasSubstr(fault));
    }

    GameFixture fixture;
    ZantoGame &game = fixture.game();
};

TEST_F(SaveRefused, ByAFullDisk) {
    std::ofstream(game.save_file) << PREVIOUS_SAVE;
    {
        const FullDisk full;
        start_new_game_over_save();
    }
    expect_refused_and_kept("File too large");
    EXPECT_EQ(file_bytes(game.save_file), PREVIOUS_SAVE);
    for (const auto &entry : std::filesystem::directory_iterator(game.save_file.parent_path()))
        EXPECT_THAT(entry.path().filename().string(), Not(StartsWith(".savegame.json.")))
            << "no temporary file is left";
}

TEST_F(SaveRefused, ByAReadOnlyFolder) {
    const std::filesystem::path folder = fixture.root() / "read-only";
    std::filesystem::create_directory(folder);
    game.save_file = folder / SAVE_FILE_NAME;
    std::ofstream(game.save_file) << PREVIOUS_SAVE;
    chmod(game.save_file.c_str(), 0644);
    chmod(folder.c_str(), 0555);
    {
        const AsOrdinaryUser ordinary;
        start_new_game_over_save();
    }
    chmod(folder.c_str(), 0755);
    expect_refused_and_kept("Permission denied");
    EXPECT_EQ(file_bytes(game.save_file), PREVIOUS_SAVE);
}

TEST_F(SaveRefused, ByAFolderInPlaceOfTheFile) {
    std::filesystem::create_directory(game.save_file);
    std::ofstream(game.save_file / "inside.txt") << PREVIOUS_SAVE;
    start_new_game();
    expect_refused_and_kept("Is a directory");
    EXPECT_EQ(file_bytes(game.save_file / "inside.txt"), PREVIOUS_SAVE);
}

// Another copy of the game, started first on the same folder, holds it: this copy says so
// where it would have saved and plays on, and the other copy's save stays as it was.
TEST_F(SaveRefused, ByAnotherCopyOfTheGameOnTheSameFolder) {
    const std::filesystem::path folder = fixture.root() / "shared";
    std::filesystem::create_directory(folder);
    FolderLock other_copy;
    ASSERT_EQ(other_copy.claim(folder), std::nullopt);
    game.save_file = folder / SAVE_FILE_NAME;
    std::ofstream(game.save_file) << PREVIOUS_SAVE;
    start_new_game_over_save();
    expect_refused_and_kept("another copy of the game is saving in " + folder.string());
    EXPECT_EQ(file_bytes(game.save_file), PREVIOUS_SAVE);
}

} // namespace
} // namespace zanto
