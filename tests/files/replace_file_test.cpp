// Replacing a file by renaming a new one over it: what is planted at its name or at a
// temporary name is never written through, and only what killed writers left is swept.
#include "files/replace_file.h"
#include "support/temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zanto {
namespace {

namespace fs = std::filesystem;
using testing::file_bytes;
using testing::folder_entries;
using testing::TempDir;
using ::testing::UnorderedElementsAreArray;

// The file every test replaces; its temporary files are named ".fonts." followed by six letters or
// digits.
constexpr const char *NAME = "fonts";
constexpr const char *OUTSIDE_TEXT = "a file outside the folder";

// Hands the text over in two pieces split after its third byte, so each test also checks the
// pieces are joined in order; "new" gives "new" and an empty second piece.
std::optional<std::string> replace(const fs::path &folder, std::string_view text,
                                   const Replacement &how = {0600, false}) {
    const std::string_view pieces[] = {text.substr(0, 3), text.substr(3)};
    return replace_in_folder(folder, NAME, pieces, how);
}

class ReplaceInFolder : public ::testing::Test {
protected:
    fs::path folder() const { return dir_.path() / "cache"; }
    // A file outside the replaced folder that planted links lead to; its bytes must never change.
    fs::path outside() const { return dir_.path() / "elsewhere" / "precious"; }

    void SetUp() override {
        fs::create_directories(folder());
        dir_.write("elsewhere/precious", OUTSIDE_TEXT);
    }

    TempDir dir_;
};

struct Planted {
    const char *name;
    // Makes something at `at` that leads to `outside`.
    std::function<void(const fs::path &at, const fs::path &outside)> plant;
};

void PrintTo(const Planted &planted, std::ostream *out) {
    *out << planted.name;
}

class PlantedAtTheName : public ReplaceInFolder, public ::testing::WithParamInterface<Planted> {};

// A link planted where the file goes is replaced by the new file; the file it leads to, which
// may be anyone's, keeps its bytes.
TEST_P(PlantedAtTheName, IsReplacedNeverWrittenThrough) {
    // The link takes the replaced file's own name before the first replacement.
    GetParam().plant(folder() / NAME, outside());
    ASSERT_EQ(replace(folder(), "new contents"), std::nullopt);
    EXPECT_EQ(file_bytes(outside()), OUTSIDE_TEXT);
    // The link itself is gone, not followed: the name now holds a new regular file.
    EXPECT_FALSE(fs::is_symlink(folder() / NAME));
    EXPECT_EQ(file_bytes(folder() / NAME), "new contents");
    // No temporary file is left beside the result.
    EXPECT_EQ(folder_entries(folder()), std::vector<std::string>{NAME});
}

// A hard link shares the outside file's contents, so writing into it in place would change that
// file too.
INSTANTIATE_TEST_SUITE_P(Links, PlantedAtTheName,
                         ::testing::Values(Planted{"symbolic_link",
                                                   [](const fs::path &at, const fs::path &outside) {
                                                       fs::create_symlink(outside, at);
                                                   }},
                                           Planted{"hard_link",
                                                   [](const fs::path &at, const fs::path &outside) {
                                                       fs::create_hard_link(outside, at);
                                                   }}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ReplaceInFolder, TheNewFileHasExactlyTheModeAskedForWhateverTheUmask) {
    // A umask of 0077 would strip 0644 down to 0600 if the mode came from the create call alone;
    // the test expects exactly 0644.
    const mode_t before = umask(0077);
    const auto fault = replace(folder(), "text", {0644, false});
    // The umask is restored before any ASSERT, which could return early and leave it changed for
    // later tests.
    umask(before);
    ASSERT_EQ(fault, std::nullopt);
    struct stat status {};
    ASSERT_EQ(stat((folder() / NAME).c_str(), &status), 0);
    // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
    // file-type bits.
    EXPECT_EQ(status.st_mode & 07777, 0644u);
}

// What a killed writer left is swept, as long as no living writer holds it; what only looks
// like it (a link, a folder, another file's temporary file, a near miss) stays.
TEST_F(ReplaceInFolder, SweepsOnlyTemporaryFilesThatNoLivingWriterHolds) {
    // Both names fit the temporary pattern, so with no writer holding them they are swept.
    const std::vector<std::string> killed = {".fonts.Ab12Cd", ".fonts.zzzzzz"};
    for (const auto &name : killed)
        dir_.write("cache/" + name, "half a cache");
    const std::string held = ".fonts.HELD00";
    const fs::path held_file = dir_.write("cache/" + held, "being written");
    const int holder = open(held_file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    // An exclusive flock stands for a living writer; LOCK_NB fails the test at once instead of
    // waiting if the lock is already taken.
    ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);
    fs::create_symlink(outside(), folder() / ".fonts.Link00");
    fs::create_directory(folder() / ".fonts.Fold00");
    // Each kept name misses the pattern in one way: a link, a folder, another file's name, five
    // letters, no leading dot, or a '-' among the six.
    std::vector<std::string> kept = {
        held,           ".fonts.Link00", ".fonts.Fold00", ".other.Ab12Cd",
        ".fonts.Ab12C", "fonts.Ab12Cd",  ".fonts.Ab-2Cd"};
    for (const auto &name : {".other.Ab12Cd", ".fonts.Ab12C", "fonts.Ab12Cd", ".fonts.Ab-2Cd"})
        dir_.write(std::string("cache/") + name, "kept");

    ASSERT_EQ(replace(folder(), "new"), std::nullopt);
    // Closed only after the replacement, so the lock is held for the whole sweep.
    close(holder);
    kept.push_back(NAME);
    EXPECT_THAT(folder_entries(folder()), UnorderedElementsAreArray(kept));
    EXPECT_EQ(file_bytes(held_file), "being written");
    EXPECT_EQ(file_bytes(outside()), OUTSIDE_TEXT);
}

TEST_F(ReplaceInFolder, AFolderThatIsNotThereIsReported) {
    const auto fault = replace(folder() / "missing", "text");
    ASSERT_TRUE(fault.has_value());
    // The fault is the path, ": ", then the system's text for the error.
    EXPECT_EQ(*fault, (folder() / "missing").string() + ": No such file or directory");
}

TEST(TemporaryNames, AreTheNameBetweenDotsAndSixLettersOrDigits) {
    const struct {
        const char *entry;
        bool temporary;
    } cases[] = {{".fonts.Ab12Cd", true},   {".fonts.000000", true},  {".fonts.Ab12C", false},
                 {".fonts.Ab12Cde", false}, {"fonts.Ab12Cd.", false}, {".fonts-Ab12Cd", false},
                 {".font.Ab12Cdx", false},  {".fonts.Ab 2Cd", false}, {"..fonts.Ab12Cd", false}};
    for (const auto &c : cases)
        EXPECT_EQ(is_temporary_of(c.entry, NAME), c.temporary) << c.entry;
}

} // namespace
} // namespace zanto
