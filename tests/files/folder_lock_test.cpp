// Two copies of the game on one save folder: the first to claim it saves, the second is told
// and plays on without saving until the first has gone, however it went.
#include "files/folder_lock.h"
#include "files/save_file.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <optional>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace zanto {
namespace {

namespace fs = std::filesystem;
using testing::file_bytes;
using testing::TempDir;

// The exact text claim returns while another FolderLock holds the folder; write_save_file puts
// "Could not save: " before it.
std::string refusal_for(const fs::path &folder) {
    return "another copy of the game is saving in " + folder.string() +
           "; this one plays on without saving";
}

// Only the mask differs between the records written here, which is enough to tell one save's bytes
// from another's.
SaveRecord record_with_mask(int64_t mask) {
    SaveRecord record;
    record.mask = mask;
    return record;
}

TEST(FolderLock, ASecondClaimIsRefusedUntilTheFirstLetsGo) {
    TempDir dir;
    // Kept in an optional so that reset() can destroy it mid-test, which must free the folder for
    // the second lock.
    std::optional<FolderLock> first(std::in_place);
    EXPECT_EQ(first->claim(dir.path()), std::nullopt);
    EXPECT_TRUE(first->holds(dir.path()));
    EXPECT_EQ(first->claim(dir.path()), std::nullopt) << "claiming again changes nothing";

    FolderLock second;
    // A separate FolderLock in the same process is refused while the first one holds the folder.
    EXPECT_EQ(second.claim(dir.path()), refusal_for(dir.path()));
    EXPECT_FALSE(second.holds(dir.path()));
    first.reset();
    EXPECT_EQ(second.claim(dir.path()), std::nullopt);
    EXPECT_TRUE(second.holds(dir.path()));
}

TEST(FolderLock, ClaimingAnotherFolderLetsGoOfTheFirst) {
    TempDir dir;
    fs::create_directories(dir.path() / "a");
    fs::create_directories(dir.path() / "b");
    FolderLock moving;
    ASSERT_EQ(moving.claim(dir.path() / "a"), std::nullopt);
    // Claiming b must let go of a: other can then take a while b stays refused.
    ASSERT_EQ(moving.claim(dir.path() / "b"), std::nullopt);
    EXPECT_FALSE(moving.holds(dir.path() / "a"));
    FolderLock other;
    EXPECT_EQ(other.claim(dir.path() / "a"), std::nullopt);
    EXPECT_EQ(other.claim(dir.path() / "b"), refusal_for(dir.path() / "b"));
}

TEST(FolderLock, AFolderThatIsNotThereIsNoRefusal) {
    TempDir dir;
    FolderLock lock;
    // A missing folder gives neither a refusal nor a hold; the save writer is left to report that
    // the folder cannot be written.
    EXPECT_EQ(lock.claim(dir.path() / "not yet"), std::nullopt);
    EXPECT_FALSE(lock.holds(dir.path() / "not yet")) << "writing there reports the fault itself";
}

// A copy of the game killed while it holds the claim leaves nothing claimed: the kernel drops
// the lock of a process that dies.
TEST(FolderLock, DiesWithTheProcessThatHeldIt) {
    TempDir dir;
    int ready[2];
    // The pipe makes the parent wait until the child has claimed, so the refusal checked below
    // cannot come before the child's claim.
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        FolderLock lock;
        // claim returns nullopt on success, so !claim(...) is true only when nothing refused.
        const bool claimed = !lock.claim(dir.path()) && lock.holds(dir.path());
        const char said = claimed ? 'y' : 'n';
        if (write(ready[1], &said, 1) != 1)
            _exit(1);
        // The child sleeps here, still holding the claim, until the parent kills it.
        pause();
        _exit(0);
    }
    char said = 0;
    ASSERT_EQ(read(ready[0], &said, 1), 1);
    ASSERT_EQ(said, 'y');
    FolderLock later;
    EXPECT_EQ(later.claim(dir.path()), refusal_for(dir.path()));
    kill(holder, SIGKILL);
    // Waiting for the child makes sure it is gone before the second claim, so that claim sees the
    // kernel's release.
    ASSERT_EQ(waitpid(holder, nullptr, 0), holder);
    EXPECT_EQ(later.claim(dir.path()), std::nullopt);
    close(ready[0]);
    close(ready[1]);
}

TEST(SaveFolderClaimed, TheSecondCopyIsToldAndTheSaveIsKept) {
    TempDir dir;
    const fs::path file = dir.path() / SAVE_FILE_NAME;
    FolderLock first_copy;
    // Writing with first_copy claims the folder for it as the save goes in.
    ASSERT_EQ(write_save_file(file, record_with_mask(1), first_copy), std::nullopt);
    const std::string first_save = file_bytes(file);

    FolderLock second_copy;
    EXPECT_EQ(write_save_file(file, record_with_mask(2), second_copy),
              "Could not save: " + refusal_for(dir.path()));
    // The refused write leaves the first copy's save byte for byte.
    EXPECT_EQ(file_bytes(file), first_save);
    // The first copy still holds the folder and can keep saving.
    EXPECT_EQ(write_save_file(file, record_with_mask(3), first_copy), std::nullopt);
}

TEST(SaveFolderClaimed, IsClaimedByTheFirstSaveWhenTheFolderWasNotThereAtStart) {
    TempDir dir;
    const fs::path file = dir.path() / "ZANTO Skelda Port" / SAVE_FILE_NAME;
    FolderLock first_copy;
    // The folder does not exist yet, so this claim holds nothing; the write below creates the
    // folder and only then does first_copy hold it.
    ASSERT_EQ(first_copy.claim(file.parent_path()), std::nullopt);
    ASSERT_EQ(write_save_file(file, record_with_mask(1), first_copy), std::nullopt);
    EXPECT_TRUE(first_copy.holds(file.parent_path()));
    FolderLock second_copy;
    EXPECT_EQ(write_save_file(file, record_with_mask(2), second_copy),
              "Could not save: " + refusal_for(file.parent_path()));
}

} // namespace
} // namespace zanto
