/*
 * Checks the save file's text against a golden file, the rules that turn a loaded record into
 * story state, how reading reports broken or unusable files, and how writing replaces a save
 * without touching anything else. Each SaveGame test builds a StoryEngine from the small STORY
 * with a fresh TempDir; play_to_golden_state sets the engine's state directly through edit_state
 * rather than by playing. Writing, as these tests show, puts a temporary file beside the target
 * and renames it over, so a failed write leaves the old bytes and no leftover. Reading returns a
 * SaveRead that holds either a record or a failure naming the file and the fault.
 */
#include "engine/story_engine.h"
#include "files/save_file.h"
#include "support/failing_allocation.h"
#include "support/state_edit.h"
#include "support/story_fixture.h"
#include "support/temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace zanto {
namespace {

using testing::active_paths;
using testing::FailingAllocation;
using testing::file_bytes;
using testing::folder_entries;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using testing::story_from_json;
using testing::TempDir;

// act_tags gives the story two acts, so a loaded act_index may be 0 through 2; path 2 needs mask
// bit value 1 and hijack path 9 needs bit value 2.
const char *const STORY = R"({"signals": [
    {"path_id": 1}, {"path_id": 2, "asa_mask": 1}, {"path_id": 3},
    {"path_id": 9, "hijack": true, "asa_mask": 2}],
  "initial_tags": {"trust": 0, "fear": 3}, "manager": {"initial_mask": 1}, "act_tags": [64, 128]})";

class SaveGame : public ::testing::Test {
protected:
    // The state that the golden file holds, with non-ASCII names and an out-of-order consumption.
    void play_to_golden_state() {
        // The top bit plus 6 makes the mask negative as an int64_t, so the golden file checks that
        // all 64 bits survive.
        edit_state(engine)->mask = static_cast<int64_t>((uint64_t{1} << 63) | 6);
        edit_state(engine)->tags.set("trust", 7);
        edit_state(engine)->tags.set("café", 2);
        edit_state(engine)->tags.set("static", -1);
        // Inserted out of order so the save shows its own ordering, not the insertion order.
        for (const int64_t path_id : {12, 3, 7})
            edit_state(engine)->consumed.insert(path_id);
        // The last note holds a four-byte UTF-8 character, checking text beyond two-byte
        // characters.
        edit_state(engine)->notes = {"harbour", "café", "radio\U0001F4FB"};
        edit_state(engine)->achievements = {5, 3};
        edit_state(engine)->act_index = 1;
    }

    std::string golden() const {
        // Read from the fixtures folder that ZANTO_TEST_FIXTURES names.
        return file_bytes(std::filesystem::path(ZANTO_TEST_FIXTURES) / "save_golden.json");
    }

    // data is declared before engine because members are built in declaration order and engine is
    // built from data.
    const GameData data = story_from_json(STORY);
    StoryEngine engine{data};
    TempDir dir;
};

TEST_F(SaveGame, TextMatchesTheGoldenFileByteForByte) {
    play_to_golden_state();
    EXPECT_EQ(save_text(engine.to_save()), golden());

    // Neither folder exists yet, so the writer must create both.
    const std::filesystem::path file = dir.path() / "new" / "folders" / SAVE_FILE_NAME;
    EXPECT_EQ(write_save_file(file, engine.to_save()), std::nullopt);
    EXPECT_EQ(file_bytes(file), golden()) << "the writer creates the folders and writes the text";
}

TEST_F(SaveGame, EmptyCollectionsStayOnTheirMembersLine) {
    const GameData empty = story_from_json(R"({"signals": [], "initial_tags": {}})");
    const StoryEngine fresh(empty);
    // Empty collections print as {} and [] on their member's line, members come in this fixed
    // order, and there is no final newline.
    EXPECT_EQ(save_text(fresh.to_save()), "{\n"
                                          "  \"mask\": 0,\n"
                                          "  \"tags\": {},\n"
                                          "  \"consumed\": [],\n"
                                          "  \"notes\": [],\n"
                                          "  \"achievements\": [],\n"
                                          "  \"act_index\": 0,\n"
                                          "  \"game_over\": false\n"
                                          "}");
}

TEST_F(SaveGame, WrittenFileLoadsBackToTheSameStory) {
    play_to_golden_state();
    const std::filesystem::path file = dir.path() / SAVE_FILE_NAME;
    ASSERT_EQ(write_save_file(file, engine.to_save()), std::nullopt);
    const SaveRead read = read_save_file(file);
    ASSERT_TRUE(read.record.has_value()) << read.failure;
    StoryEngine loaded(data);
    loaded.load_save(*read.record);
    // Comparing the two engines' saves covers every saved field at once.
    EXPECT_EQ(loaded.to_save(), engine.to_save());
}

TEST_F(SaveGame, EmptyRecordStartsFromMaskZeroNotTheInitialMask) {
    edit_state(engine)->tags.set("trust", 5);
    edit_state(engine)->consumed.insert(1);
    // An empty object has no member at all: the mask falls to 0 rather than the manager's
    // initial_mask of 1, tags go back to the story's initial ones and consumed paths are cleared.
    engine.load_save(read_save_record(Json::object()));
    EXPECT_EQ(engine.state().mask, 0);
    EXPECT_EQ(engine.state().tags, data.initial_tags);
    EXPECT_TRUE(engine.state().consumed.empty());
    EXPECT_EQ(engine.state().act_index, 0);
    EXPECT_EQ(active_paths(engine), (std::vector<int64_t>{1, 3})) << "refreshed; 2 needs bit 1";
}

TEST_F(SaveGame, LoadLaysSavedTagsOverTheInitialOnes) {
    // Set beforehand so that the load can be seen clearing it.
    edit_state(engine)->last_connection = Connection{};
    // Values come in loose forms: the mask as text, a fractional tag, a true tag, a numeral as
    // text among duplicates, twin notes and achievements, and an unknown member, which is ignored.
    engine.load_save(read_save_record(Json::parse(R"({"mask": "2",
        "tags": {"extra": 1, "fear": 2.9, "later": true},
        "consumed": [3, "1", 3], "notes": ["n", "n"], "achievements": [4, 4.0],
        "act_index": 0, "game_over": "false", "unknown": [1]})")));
    EXPECT_EQ(
        engine.state().tags.entries(),
        (std::vector<TagTable::Entry>{{"trust", 0}, {"fear", 2}, {"extra", 1}, {"later", 1}}));
    // A set, so the repeated 3 counts once.
    EXPECT_EQ(engine.state().consumed, (PathSet{1, 3}));
    EXPECT_EQ(engine.state().notes, (std::vector<std::string>{"n", "n"}))
        << "hand-edited twins stay";
    // 4.0 is read as 4, and achievements keep both copies.
    EXPECT_EQ(engine.state().achievements, (std::vector<int64_t>{4, 4}));
    EXPECT_TRUE(engine.state().game_over) << "the text \"false\" is true";
    EXPECT_FALSE(engine.state().last_connection.has_value());
}

TEST_F(SaveGame, LoadRebuildsTheActiveListAndTheQueuedHijack) {
    // With mask 3 and path 1 consumed, paths 2 and 3 stay active, and hijack 9, needing bit value
    // 2, is queued.
    engine.load_save(read_save_record(Json::parse(R"({"mask": 3, "consumed": [1]})")));
    EXPECT_EQ(active_paths(engine), (std::vector<int64_t>{2, 3}));
    ASSERT_NE(engine.state().queued_hijack, nullptr);
    EXPECT_EQ(engine.state().queued_hijack->path_id, 9);

    // A finished story keeps nothing active and nothing queued, whatever the mask allows.
    engine.load_save(read_save_record(Json::parse(R"({"mask": 3, "game_over": true})")));
    EXPECT_TRUE(engine.state().active.empty());
    EXPECT_EQ(engine.state().queued_hijack, nullptr);
}

TEST_F(SaveGame, PendingLastActEndsTheLoadedStoryAtOnce) {
    // 192 is 64 + 128, both act tags, so the act at index 1 is already complete on load: act_index
    // moves to 2, past the last act, and the story ends.
    engine.load_save(read_save_record(Json::parse(R"({"mask": 192, "act_index": 1})")));
    EXPECT_TRUE(engine.state().game_over);
    EXPECT_EQ(engine.state().act_index, 2);
    EXPECT_TRUE(engine.state().active.empty());
}

TEST_F(SaveGame, MissingFileIsNoSavedGame) {
    const SaveRead read = read_save_file(dir.path() / SAVE_FILE_NAME);
    EXPECT_FALSE(read.record.has_value());
    // A missing file gets its own plain message, not the "Could not load save: " prefix.
    EXPECT_EQ(read.failure, "No saved game found.");
}

struct BadSave {
    const char *name;
    std::string contents;
    const char *fault; // what the message must name
};

class UnloadableSave : public SaveGame, public ::testing::WithParamInterface<BadSave> {};

TEST_P(UnloadableSave, IsReportedWithTheFault) {
    // dir.write returns the path of the file it wrote.
    const SaveRead read = read_save_file(dir.write(SAVE_FILE_NAME, GetParam().contents));
    EXPECT_FALSE(read.record.has_value());
    EXPECT_THAT(read.failure, StartsWith("Could not load save: "));
    EXPECT_THAT(read.failure, HasSubstr(GetParam().fault));
}

// Where a position is expected it is line:column in the file; for "{\"mask\": 1", 10 bytes long,
// column 11 is the end of input, and in {"consumed": [1, null]} the null starts at column 18.
INSTANTIATE_TEST_SUITE_P(
    Table, UnloadableSave,
    ::testing::Values(
        BadSave{"EmptyArray", "[]", "not a JSON object"},
        BadSave{"NotJson", "{\"mask\": 1", "savegame.json:1:11: syntax error while parsing object"},
        BadSave{"NotUtf8", "{\"notes\": [\"caf\xe9\"]}", "UTF-8"},
        BadSave{"MaskText", R"({"mask": "lots"})",
                "savegame.json:1:2: mask is not an integer mask"},
        BadSave{"MaskNull", R"({"mask": null})", "mask"},
        BadSave{"ActIndexTooBig", R"({"act_index": 1e30})", "act_index"},
        BadSave{"TagsArray", R"({"tags": []})", "tags"},
        BadSave{"TagValueText", R"({"tags": {"a": "many"}})",
                "savegame.json:1:11: tags.a is not an integer"},
        BadSave{"ConsumedObject", R"({"consumed": {}})", "consumed"},
        BadSave{"ConsumedEntryNull", R"({"consumed": [1, null]})",
                "savegame.json:1:18: consumed[1] is not an integer"},
        BadSave{"AchievementText", R"({"achievements": ["3x"]})", "achievements[0]"},
        BadSave{"NoteNumber", R"({"notes": ["a", 3]})", "notes[1]"},
        BadSave{"NotesText", R"({"notes": "a"})", "notes"},
        BadSave{
            "MaskFiftyThousandDeep",
            "{\"mask\": " + std::string(50000, '[') + std::string(50000, ']') + "}",
            "savegame.json:1:264: mask[0][0][0][0][0][0][0]... is nested deeper than 256 levels"},
        BadSave{"MaskGivenTwice", R"({"mask": "bad", "mask": 3})", "mask is given twice"}),
    [](const auto &info) { return info.param.name; });

TEST_F(SaveGame, ActIndexMustLieWithinTheStorysActs) {
    const struct {
        const char *act_index;
        bool continues;
    } cases[] = {{"0", true},
                 {"2", true},
                 {"-1", false},
                 {"-5", false},
                 {"3", false},
                 {"99", false},
                 {"9223372036854775807", false},
                 {"-9223372036854775808", false}};
    for (const auto &c : cases) {
        const auto file =
            dir.write(SAVE_FILE_NAME, std::string(R"({"act_index": )") + c.act_index + "}");
        // Passing data lets the reader check act_index against this story's acts.
        const SaveRead read = read_save_file(file, data);
        EXPECT_EQ(read.record.has_value(), c.continues) << c.act_index;
        if (!c.continues) {
            EXPECT_EQ(read.failure, "Could not load save: " + file.string() + ": act_index " +
                                        c.act_index + " is outside 0 .. 2, the acts of this story");
        }
    }
}

TEST_F(SaveGame, BadValueIsQuotedByAShortPrefix) {
    // A 1 MiB text value, so quoting it whole would make a huge message.
    const std::string huge_text(1 << 20, 'x');
    const SaveRead read =
        read_save_file(dir.write(SAVE_FILE_NAME, R"({"tags": {"trust": ")" + huge_text + R"("}})"));
    EXPECT_THAT(read.failure, HasSubstr("tags.trust is not an integer: \"xxxx"));
    // The message must stay within 200 bytes beyond the folder's path, so only a short prefix of
    // the value is quoted.
    EXPECT_LT(read.failure.size(), dir.path().string().size() + 200) << read.failure;
}

struct UnusableSaveFile {
    const char *name;
    void (*make)(const std::filesystem::path &file);
    const char *fault;
};

void PrintTo(const UnusableSaveFile &c, std::ostream *out) {
    *out << c.name;
}

class UnusableSave : public SaveGame, public ::testing::WithParamInterface<UnusableSaveFile> {};

// A named pipe without a writer would block a plain open() forever: CONTINUE runs in a child
// process that an alarm ends, so a blocked read fails the test instead of hanging it.
TEST_P(UnusableSave, IsRefusedSayingWhatIsThere) {
    const std::filesystem::path file = dir.path() / SAVE_FILE_NAME;
    GetParam().make(file);
    // EXPECT_EXIT runs the block in a child process; if the read blocks, alarm(10) ends the child
    // by signal, which fails the exit-code check instead of hanging the test.
    EXPECT_EXIT(
        {
            alarm(10);
            std::cerr << read_save_file(file).failure;
            std::exit(0);
        },
        ::testing::ExitedWithCode(0),
        "^Could not load save: " + file.string() + ": " + GetParam().fault);
}

INSTANTIATE_TEST_SUITE_P(
    Table, UnusableSave,
    ::testing::Values(UnusableSaveFile{"Folder",
                                       [](const std::filesystem::path &file) {
                                           std::filesystem::create_directory(file);
                                       },
                                       "is a folder, not a file"},
                      UnusableSaveFile{"NamedPipe",
                                       [](const std::filesystem::path &file) {
                                           ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
                                       },
                                       "is not a regular file"},
                      UnusableSaveFile{"LinkToAnEndlessDevice",
                                       [](const std::filesystem::path &file) {
                                           // Reading /dev/zero would never reach an end, so the
                                           // link's target must be refused before any read.
                                           std::filesystem::create_symlink("/dev/zero", file);
                                       },
                                       "is not a regular file"},
                      UnusableSaveFile{"FarLargerThanAnySave",
                                       [](const std::filesystem::path &file) {
                                           std::ofstream(file) << "{}";
                                           // One byte over the limit is enough to be refused,
                                           // without writing the bytes out.
                                           std::filesystem::resize_file(file,
                                                                        MAX_SAVE_FILE_BYTES + 1);
                                       },
                                       "is larger than 8 MB"}),
    [](const auto &info) { return info.param.name; });

TEST_F(SaveGame, SaveThatFailsHalfWayLeavesThePreviousFileByteForByte) {
    play_to_golden_state();
    const std::filesystem::path file = dir.path() / SAVE_FILE_NAME;
    ASSERT_EQ(write_save_file(file, engine.to_save()), std::nullopt);

    edit_state(engine)->notes.push_back("one more");
    size_t calls = 0;
    // The first call writes at most 40 bytes; every later call fails with ENOSPC, so the save
    // stops part way.
    const ChunkWriter disk_fills_up = [&calls](int fd, const char *bytes, size_t size) {
        if (calls++ == 0)
            return system_write(fd, bytes, std::min<size_t>(size, 40));
        errno = ENOSPC;
        return ssize_t{-1};
    };
    const auto message = write_save_file(file, engine.to_save(), disk_fills_up);
    ASSERT_TRUE(message.has_value());
    EXPECT_THAT(*message, StartsWith("Could not save: "));
    EXPECT_THAT(*message, HasSubstr("No space left on device"));
    // The earlier golden save is untouched by the failed write.
    EXPECT_EQ(file_bytes(file), golden());
    EXPECT_EQ(folder_entries(dir.path()), std::vector<std::string>{SAVE_FILE_NAME})
        << "the half-written temporary file is removed";

    // No state is left behind by the failure: the next save, with the default writer, succeeds.
    EXPECT_EQ(write_save_file(file, engine.to_save()), std::nullopt) << "the next save tries again";
    EXPECT_THAT(file_bytes(file), HasSubstr("one more"));
}

TEST_F(SaveGame, FolderThatCannotBeCreatedIsReported) {
    // A plain file sits where a folder of the save path would have to be created.
    const std::filesystem::path blocker = dir.write("not-a-folder", "plain file");
    const auto message =
        write_save_file(blocker / "ZANTO Skelda Port" / SAVE_FILE_NAME, engine.to_save());
    ASSERT_TRUE(message.has_value());
    EXPECT_THAT(*message, StartsWith("Could not save: "));
    // The plain file in the way keeps its bytes.
    EXPECT_EQ(file_bytes(blocker), "plain file");
}

TEST_F(SaveGame, SaveThroughLinksReplacesTheirTargetAndKeepsTheLinks) {
    play_to_golden_state();
    const std::filesystem::path target = dir.write("synced/savegame.json", "old save");
    std::filesystem::create_directory(dir.path() / "game");
    const std::filesystem::path middle = dir.path() / "game" / "middle.json";
    // The relative target is resolved from the link's folder, leading to synced/savegame.json.
    std::filesystem::create_symlink("../synced/savegame.json", middle);
    const std::filesystem::path link = dir.path() / "game" / SAVE_FILE_NAME;
    // The save path is a link to a link, so the writer must follow two levels to the real file.
    std::filesystem::create_symlink(middle, link);

    ASSERT_EQ(write_save_file(link, engine.to_save()), std::nullopt);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_TRUE(std::filesystem::is_symlink(middle));
    // The target receives the new save while both links stay links.
    EXPECT_EQ(file_bytes(target), golden());
    EXPECT_EQ(folder_entries(dir.path() / "synced"), std::vector<std::string>{SAVE_FILE_NAME})
        << "the temporary file was beside the target and is gone";
}

TEST_F(SaveGame, LinkToNothingYetCreatesItsTarget) {
    const std::filesystem::path link = dir.path() / SAVE_FILE_NAME;
    // The link leads to a file that does not exist yet; it is created beside the link, where the
    // relative target points.
    std::filesystem::create_symlink("elsewhere.json", link);
    ASSERT_EQ(write_save_file(link, engine.to_save()), std::nullopt);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(file_bytes(dir.path() / "elsewhere.json"), save_text(engine.to_save()));
}

TEST_F(SaveGame, LinksInACircleAreReported) {
    // Two links that lead to each other, so following them never ends.
    std::filesystem::create_symlink("b.json", dir.path() / "a.json");
    std::filesystem::create_symlink("a.json", dir.path() / "b.json");
    const auto message = write_save_file(dir.path() / "a.json", engine.to_save());
    ASSERT_TRUE(message.has_value());
    EXPECT_THAT(*message, HasSubstr("Too many levels of symbolic links"));
    // The link that was written through is left as a link.
    EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / "a.json"));
}

TEST_F(SaveGame, SaveSweepsOnlyTheTemporaryFilesOfEarlierSavesOfTheSameFile) {
    const std::vector<std::string> leftovers = {".savegame.json.Ab12Cd", ".savegame.json.zzzzzz"};
    // Each of these misses the temporary pattern, or belongs to another file, and must stay.
    const std::vector<std::string> others = {".savegame.json.Ab12C",  ".savegame.json.Ab12Cde",
                                             ".savegame.json.Ab-2Cd", "savegame.json.Ab12Cd",
                                             ".other.json.Ab12Cd",    ".savegame.json.bak"};
    for (const auto &name : leftovers)
        dir.write(name, "{\"mask\": ");
    for (const auto &name : others)
        dir.write(name, "kept");
    ASSERT_EQ(write_save_file(dir.path() / SAVE_FILE_NAME, engine.to_save()), std::nullopt);

    std::vector<std::string> expected = others;
    expected.push_back(SAVE_FILE_NAME);
    std::vector<std::string> entries = folder_entries(dir.path());
    std::sort(expected.begin(), expected.end());
    std::sort(entries.begin(), entries.end());
    // Sorted on both sides because the order of folder entries is not fixed.
    EXPECT_EQ(entries, expected);
}

TEST_F(SaveGame, FolderInPlaceOfTheFileIsReportedAndKept) {
    const std::filesystem::path file = dir.path() / SAVE_FILE_NAME;
    std::filesystem::create_directory(file);
    dir.write(std::string(SAVE_FILE_NAME) + "/inside.txt", "kept");
    const auto message = write_save_file(file, engine.to_save());
    ASSERT_TRUE(message.has_value());
    // The folder at the save's name is reported as the system's directory error.
    EXPECT_EQ(*message, "Could not save: " + file.string() + ": Is a directory");
    EXPECT_EQ(file_bytes(file / "inside.txt"), "kept");
    // Nothing is left beside the folder: no temporary file and no other name.
    EXPECT_EQ(folder_entries(dir.path()), std::vector<std::string>{SAVE_FILE_NAME});
}

mode_t permission_bits(const std::filesystem::path &file) {
    struct stat status {};
    EXPECT_EQ(stat(file.c_str(), &status), 0) << file;
    return status.st_mode & 07777;
}

TEST_F(SaveGame, ReplacedSaveKeepsItsPermissionBitsAndANewOneIsThePlayersAlone) {
    const std::filesystem::path file = dir.path() / SAVE_FILE_NAME;
    ASSERT_EQ(write_save_file(file, engine.to_save()), std::nullopt);
    // A save that did not exist before is made readable and writable by its owner only.
    EXPECT_EQ(permission_bits(file), 0600u);
    // 0400 is read-only yet still replaced, since a rename needs write permission on the folder,
    // not on the file.
    for (const mode_t mode : {0644, 0640, 0604, 0400, 0666}) {
        ASSERT_EQ(chmod(file.c_str(), mode), 0);
        ASSERT_EQ(write_save_file(file, engine.to_save()), std::nullopt) << std::oct << mode;
        // The replacement gets the old file's permission bits.
        EXPECT_EQ(permission_bits(file), mode) << std::oct << mode;
    }
}

TEST_F(SaveGame, LinkedSaveKeepsTheBitsOfTheFileItLeadsTo) {
    const std::filesystem::path target = dir.write("synced/savegame.json", "old save");
    ASSERT_EQ(chmod(target.c_str(), 0644), 0);
    const std::filesystem::path link = dir.path() / SAVE_FILE_NAME;
    std::filesystem::create_symlink(target, link);
    ASSERT_EQ(write_save_file(link, engine.to_save()), std::nullopt);
    // The bits are taken from the link's target, not the link, since the target is what is
    // replaced.
    EXPECT_EQ(permission_bits(target), 0644u);
}

// A rename gives the save's name a new file: another name of the old one keeps the old save.
TEST_F(SaveGame, HardLinkedSaveIsSplitBySaving) {
    const std::filesystem::path file = dir.write(SAVE_FILE_NAME, "old save");
    const std::filesystem::path other_name = dir.path() / "backup.json";
    std::filesystem::create_hard_link(file, other_name);
    ASSERT_EQ(write_save_file(file, engine.to_save()), std::nullopt);
    EXPECT_EQ(file_bytes(file), save_text(engine.to_save()));
    // The other name still leads to the old file, so its bytes stay as they were.
    EXPECT_EQ(file_bytes(other_name), "old save");
}

// Makes a special file at the given place, where the save path's links end; false when this
// user cannot make one.
using SpecialFileMaker = bool (*)(const std::filesystem::path &at);

struct SpecialFile {
    const char *name;
    SpecialFileMaker make;
    bool through_a_link; // the save path is a link to it, rather than it
};

void PrintTo(const SpecialFile &c, std::ostream *out) {
    *out << c.name;
}

bool make_named_pipe(const std::filesystem::path &at) {
    return mkfifo(at.c_str(), 0600) == 0;
}

// The null device, made afresh so that a writer that replaced it would replace only a copy.
bool make_null_device(const std::filesystem::path &at) {
    // Making a device file usually needs privileges; when mknod fails this returns false and the
    // test is skipped.
    return mknod(at.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
}

bool make_socket(const std::filesystem::path &at) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path must hold the path and its closing null; a longer path returns false, and the test
    // is skipped.
    if (at.string().size() >= sizeof address.sun_path)
        return false;
    std::strcpy(address.sun_path, at.c_str());
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    const bool bound = listener >= 0 &&
                       bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    // Closing the listener leaves the socket's file in place, which is all the test needs.
    close(listener);
    return bound;
}

class SpecialSavePath : public SaveGame, public ::testing::WithParamInterface<SpecialFile> {};

// A save path that ends anywhere but at a regular file is refused, and what is there stays: a
// link to a device never turns the device into a file (as root, a link to /dev/null would
// otherwise replace /dev/null).
TEST_P(SpecialSavePath, IsRefusedAndLeftAsItIs) {
    const std::filesystem::path special = dir.path() / "special";
    if (!GetParam().make(special))
        GTEST_SKIP() << "this user cannot make a " << GetParam().name;
    const std::filesystem::path file = dir.path() / SAVE_FILE_NAME;
    if (GetParam().through_a_link)
        std::filesystem::create_symlink(special, file);
    // The path that is checked is the thing at the end of the links: the special file itself when
    // linked to, or the file at the save's name.
    const std::filesystem::path written = GetParam().through_a_link ? special : file;
    if (!GetParam().through_a_link)
        std::filesystem::rename(special, file);
    struct stat before {};
    // lstat, so a link at the save path is not followed and the special file's own type is what
    // gets recorded.
    ASSERT_EQ(lstat(written.c_str(), &before), 0);

    EXPECT_EQ(write_save_file(file, engine.to_save()),
              "Could not save: " + written.string() +
                  ": is not a regular file (a device, named pipe or socket is never replaced)");
    struct stat after {};
    ASSERT_EQ(lstat(written.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode, before.st_mode);
    // The type and device numbers must be the same afterwards, showing the special file was not
    // replaced by a regular one.
    EXPECT_EQ(after.st_rdev, before.st_rdev);
    for (const std::string &name : folder_entries(dir.path()))
        EXPECT_THAT(name, ::testing::Not(StartsWith(".savegame"))) << "no temporary file left";
}

INSTANTIATE_TEST_SUITE_P(Table, SpecialSavePath,
                         ::testing::Values(SpecialFile{"NamedPipe", make_named_pipe, false},
                                           SpecialFile{"LinkToANamedPipe", make_named_pipe, true},
                                           SpecialFile{"Socket", make_socket, false},
                                           SpecialFile{"LinkToADevice", make_null_device, true}),
                         [](const auto &info) { return std::string(info.param.name); });

// Memory may run out at any allocation while a save is read: each ends in the one message that
// names the file.
TEST_F(SaveGame, RunningOutOfMemoryWhileReadingIsOneMessageNamingTheFile) {
    play_to_golden_state();
    const std::filesystem::path file = dir.path() / SAVE_FILE_NAME;
    ASSERT_EQ(write_save_file(file, engine.to_save()), std::nullopt);
    const std::string message =
        "Could not load save: " + file.string() + ": ran out of memory while loading this file";
    long failures = 0;
    // Each pass moves the failing allocation one later, until a read finishes without reaching it,
    // so every allocation in a full read is made to fail once.
    for (long allocation = 0;; ++allocation) {
        std::optional<SaveRead> read;
        bool failed = false;
        {
            const FailingAllocation failing(allocation);
            read = read_save_file(file, data);
            // Read before failing goes out of scope at the closing brace.
            failed = failing.failed();
        }
        if (!failed) {
            EXPECT_TRUE(read->record.has_value()) << read->failure;
            // A read that hit no failure must load the file; it is also the last pass.
            break;
        }
        ++failures;
        // A failed allocation may still end in a record; only a read with no record must give the
        // single memory message.
        if (!read->record) {
            EXPECT_EQ(read->failure, message) << "allocation " << allocation;
        }
    }
    // More than 10 failing points shows that the loop actually exercised the reader's allocations.
    EXPECT_GT(failures, 10) << "reading a save allocates";
}

} // namespace
} // namespace zanto
