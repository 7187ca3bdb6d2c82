#include "files/save_file.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace zanto {
namespace {

using testing::TempDir;

constexpr int TRIALS = 300;
constexpr unsigned SEED = 20261215;
constexpr int LONGEST_LIFE_US = 4000;

// Two records of different lengths, so that a save cut short cannot pass for the other one.
std::vector<SaveRecord> alternating_records() {
    SaveRecord small;
    small.mask = 3;
    SaveRecord large;
    large.mask = -1;
    for (int i = 0; i < 200; ++i) {
        large.tags.set("tag" + std::to_string(i), i);
        large.consumed.insert(i);
        large.notes.push_back("note " + std::to_string(i));
    }
    large.act_index = 2;
    return {small, large};
}

// Saves the records in turn until it is killed; never returns.
[[noreturn]] void save_forever(const std::filesystem::path &file,
                               const std::vector<SaveRecord> &records) {
    for (size_t i = 0;; ++i)
        write_save_file(file, records[i % records.size()]);
}

size_t temporary_files(const std::filesystem::path &folder) {
    size_t count = 0;
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().starts_with("." + std::string(SAVE_FILE_NAME)))
            ++count;
    return count;
}

// A process that saves over and over is killed at a random moment, again and again: each time
// the save file is either not there yet or one complete save that loads (once there it stays),
// and at most one
// temporary file of a killed save is left behind.
TEST(SaveKilledAtAnyMoment, LeavesNoSaveOrACompleteOneAndAtMostOneTemporaryFile) {
    TempDir dir;
    const std::filesystem::path file = dir.path() / SAVE_FILE_NAME;
    const std::vector<SaveRecord> records = alternating_records();
    std::mt19937 random(SEED);
    std::uniform_int_distribution<int> life_us(0, LONGEST_LIFE_US);
    size_t trials_with_a_leftover = 0;
    bool saved_once = false;
    for (int trial = 0; trial < TRIALS; ++trial) {
        const pid_t saver = fork();
        ASSERT_GE(saver, 0);
        if (saver == 0)
            save_forever(file, records);
        usleep(static_cast<useconds_t>(life_us(random)));
        kill(saver, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(saver, &status, 0), saver);
        ASSERT_TRUE(WIFSIGNALED(status)) << "trial " << trial << " (seed " << SEED << ")";

        ASSERT_TRUE(!saved_once || std::filesystem::exists(file))
            << "trial " << trial << " (seed " << SEED << "): a save that was there is gone";
        if (std::filesystem::exists(file)) {
            saved_once = true;
            const SaveRead read = read_save_file(file);
            ASSERT_TRUE(read.record.has_value())
                << "trial " << trial << " (seed " << SEED << "): " << read.failure;
            EXPECT_TRUE(*read.record == records[0] || *read.record == records[1])
                << "trial " << trial << " (seed " << SEED << ")";
        }
        const size_t leftovers = temporary_files(dir.path());
        ASSERT_LE(leftovers, 1u) << "trial " << trial << " (seed " << SEED << ")";
        trials_with_a_leftover += leftovers;
    }
    RecordProperty("trials_with_a_leftover", static_cast<int>(trials_with_a_leftover));
}

constexpr int SAVES_EACH = 150;

// Saves the records in turn; exits with the number of saves that failed.
[[noreturn]] void save_and_count_failures(const std::filesystem::path &file,
                                          const std::vector<SaveRecord> &records) {
    int failures = 0;
    for (int i = 0; i < SAVES_EACH; ++i)
        failures += write_save_file(file, records[static_cast<size_t>(i) % records.size()]) ? 1 : 0;
    _exit(failures);
}

// Two programs saving one file at once (two copies of zanto-story, say) never make each other's
// saves fail: neither sweeps away the temporary file the other is writing.
TEST(SavesFromTwoProcessesAtOnce, AllSucceedAndLeaveOneCompleteSave) {
    TempDir dir;
    const std::filesystem::path file = dir.path() / SAVE_FILE_NAME;
    const std::vector<SaveRecord> records = alternating_records();
    pid_t savers[2];
    for (pid_t &saver : savers) {
        saver = fork();
        ASSERT_GE(saver, 0);
        if (saver == 0)
            save_and_count_failures(file, records);
    }
    for (const pid_t saver : savers) {
        int status = 0;
        ASSERT_EQ(waitpid(saver, &status, 0), saver);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "saves that failed, of " << SAVES_EACH;
    }
    const SaveRead read = read_save_file(file);
    ASSERT_TRUE(read.record.has_value()) << read.failure;
    EXPECT_TRUE(*read.record == records[0] || *read.record == records[1]);
    EXPECT_EQ(temporary_files(dir.path()), 0u);
}

} // namespace
} // namespace zanto
