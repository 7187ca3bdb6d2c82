/*
 * Checks how load_game_data turns a story file into GameData records, how it applies the
 * restored_content.json overlay found beside that file by connection id, and how it reports
 * faults; also checks how load_media_manifest and resolve_audio map audio references to files.
 * Each test writes its files into a fresh TempDir, loads them, and compares fields or messages. A
 * load fault is a ContentError whose message begins with the faulty file's path, then in most
 * cases the line and column, the JSON path of the value and what is wrong with it. Keys the loader
 * does not read are kept in extra fields, and they can be reported to a caller-given list with the
 * nearest known name.
 */
#include "engine/content.h"
#include "support/temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zanto {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;
using testing::TempDir;

// A story that exercises the loader's leniencies: unknown keys such as "flavour" and "other",
// numbers given as text ("2", "3"), a fraction among act_tags, and tags not in sorted order.
// Connection id 12 appears in both signals, so the overlay tests can check that every match is
// changed.
const char *const STORY = R"({
  "signals": [
    {"path_id": 1, "user_name": "Ada", "flavour": "kept",
     "connections": [
       {"id": 12, "name": "Tower", "comparisons": [{"origin": "a", "operation": 1, "target_value": 2}],
        "tag_changes": {"a": 1}},
       {"id": 13, "name": "Station"}]},
    {"path_id": "2", "hijack": "false",
     "connections": [{"id": 12, "name": "Tower again", "tag_changes": {"b": 5}}]}
  ],
  "initial_tags": {"z": 1, "a": 0},
  "manager": {"initial_mask": "3", "other": true},
  "act_tags": [1, 2.5],
  "notes": {"n1": "First note"},
  "achievement_names": ["First"]
})";

TEST(LoadGameData, ReadsRecordsWithDefaultsAndKeepsUnknownKeys) {
    TempDir dir;
    const GameData data = load_game_data(dir.write("game_data.json", STORY));
    ASSERT_EQ(data.signals.size(), 2u);
    const Signal &first = data.signals[0];
    EXPECT_EQ(first.path_id, 1);
    // A signal with no "id" gets -1, and one with no "hijack" gets false.
    EXPECT_EQ(first.id, -1);
    EXPECT_FALSE(first.hijack);
    EXPECT_EQ(first.user_name, "Ada");
    // An absent name stays nullopt rather than becoming an empty text.
    EXPECT_EQ(first.name, std::nullopt);
    // Only keys the loader does not know land in extra, so "flavour" is there and "user_name" is
    // not.
    EXPECT_EQ(first.extra, Json::parse(R"({"flavour": "kept"})"));
    EXPECT_EQ(data.signals[1].path_id, 2);
    EXPECT_TRUE(data.signals[1].hijack) << "the text \"false\" is true";
    EXPECT_TRUE(data.signals[1].extra.is_null()) << "no unknown keys: nothing to copy";
    // The manager's "3", given as text, is read as the integer 3, and its unread "other" is kept
    // apart in manager_extra.
    EXPECT_EQ(data.initial_mask, 3);
    EXPECT_EQ(data.manager_extra, Json::parse(R"({"other": true})"));
    // act_tags [1, 2.5] reads as {1, 2}: the fraction is dropped, not refused.
    EXPECT_EQ(data.act_tags, (std::vector<int64_t>{1, 2}));
    // Tags keep file order, z before a, rather than being sorted by name.
    EXPECT_EQ(data.initial_tags.entries(), (std::vector<TagTable::Entry>{{"z", 1}, {"a", 0}}));
    // note_text returns a pointer, and it is null when the name has no note, so it is checked
    // before use.
    ASSERT_NE(data.note_text("n1"), nullptr);
    EXPECT_EQ(*data.note_text("n1"), "First note");
    EXPECT_EQ(data.note_text("n2"), nullptr);
    EXPECT_EQ(data.achievement_names, std::vector<std::string>{"First"});
}

// With no restored_content.json in the folder, nothing is replaced or marked: both original_
// copies stay empty and restored stays unset.
TEST(LoadGameData, WithoutOverlayFileTheStoryIsAsStored) {
    TempDir dir;
    const GameData data = load_game_data(dir.write("game_data.json", STORY));
    const Connection &tower = data.signals[0].connections[0];
    EXPECT_EQ(tower.comparisons.size(), 1u);
    EXPECT_FALSE(tower.restored.has_value());
    EXPECT_FALSE(tower.original_comparisons.has_value());
}

// One shape of override for connection 12, and the state that connection must end in.
struct OverlayCase {
    const char *name;
    const char *override_json;
    size_t comparisons;           // of connection 12 in signal 1 afterwards
    bool replaced_comparisons;    // original_comparisons present
    bool replaced_tag_changes;    // original_tag_changes present
    std::optional<bool> restored; // absent: not marked
    const char *reason;
};

// Lets gtest print a case by its name in failure output instead of by its raw bytes.
void PrintTo(const OverlayCase &c, std::ostream *out) {
    *out << c.name;
}

class Overlay : public ::testing::TestWithParam<OverlayCase> {};

TEST_P(Overlay, ReplacesAndMarksConnectionsById) {
    const OverlayCase &c = GetParam();
    TempDir dir;
    const auto path = dir.write("game_data.json", STORY);
    // The overlay is found next to the story file, because load_game_data is given only the
    // story's path.
    dir.write("restored_content.json",
              std::string(R"({"connection_overrides": {"12": )") + c.override_json + "}}");
    const GameData data = load_game_data(path);
    const Connection &tower = data.signals[0].connections[0];
    EXPECT_EQ(tower.comparisons.size(), c.comparisons);
    EXPECT_EQ(tower.original_comparisons.has_value(), c.replaced_comparisons);
    EXPECT_EQ(tower.original_tag_changes.has_value(), c.replaced_tag_changes);
    EXPECT_EQ(tower.restored, c.restored);
    // When the connection is marked, restoration_companion is the opposite of restored:
    // mark_restored false leaves a companion that is not itself restored.
    if (c.restored) {
        EXPECT_EQ(tower.restoration_companion, !*c.restored);
        EXPECT_EQ(tower.restoration_reason, c.reason);
    }
    EXPECT_FALSE(data.signals[0].connections[1].restored.has_value()) << "id 13 untouched";
}

// Worked through: replacing comparisons with [] leaves 0, saves the old list, and marks restored
// true even without mark_restored. mark_restored alone changes no rules. {} and null change and
// mark nothing. A tag_changes override saves the old tags, and mark_restored 0 counts as false.
INSTANTIATE_TEST_SUITE_P(
    Cases, Overlay,
    ::testing::Values(OverlayCase{"EmptyComparisons", R"({"comparisons": [], "reason": "why"})", 0,
                                  true, false, true, "why"},
                      OverlayCase{"OnlyMark", R"({"mark_restored": false})", 1, false, false, false,
                                  ""},
                      OverlayCase{"EmptyObject", "{}", 1, false, false, std::nullopt, ""},
                      OverlayCase{"Null", "null", 1, false, false, std::nullopt, ""},
                      OverlayCase{"TagChanges", R"({"tag_changes": {}, "mark_restored": 0})", 1,
                                  false, true, false, ""}),
    [](const auto &info) { return info.param.name; });

TEST(Overlay, KeepsTheOldRulesAndGivesEachMatchingConnectionItsOwnCopy) {
    TempDir dir;
    const auto path = dir.write("game_data.json", STORY);
    dir.write("restored_content.json", R"({"connection_overrides": {
        "12": {"comparisons": [{"origin": "x"}], "tag_changes": {"c": 2}}}})");
    const GameData data = load_game_data(path);
    const Connection &first = data.signals[0].connections[0];
    const Connection &second = data.signals[1].connections[0];
    // Each connection keeps its own old rules: the first keeps its comparison on "a" and its tag
    // a, the second keeps its tag b.
    EXPECT_EQ(first.original_comparisons->size(), 1u);
    EXPECT_EQ(first.original_comparisons->front().origin, "a");
    EXPECT_EQ(first.original_tag_changes->get("a"), 1);
    EXPECT_EQ(second.original_tag_changes->get("b"), 5);
    // The second connection had no comparisons, so its saved original is an empty list, not an
    // absent one.
    EXPECT_TRUE(second.original_comparisons->empty());
    // Both matches get the same replacement and are marked restored without being asked to.
    for (const Connection *connection : {&first, &second}) {
        EXPECT_EQ(connection->comparisons.front().origin, "x");
        EXPECT_EQ(connection->tag_changes.get("c"), 2);
        EXPECT_EQ(connection->restored, true);
    }
}

// The second argument, false, switches the overlay off even though the file is present.
TEST(Overlay, SwitchedOffLeavesTheStoryAsStored) {
    TempDir dir;
    const auto path = dir.write("game_data.json", STORY);
    dir.write("restored_content.json", R"({"connection_overrides": {"12": {"comparisons": []}}})");
    EXPECT_EQ(load_game_data(path, false).signals[0].connections[0].comparisons.size(), 1u);
}

// A set of files that must fail to load, and the start of the message that must result.
struct MalformedCase {
    const char *name;
    const char *game_data;        // nullptr: the file is absent
    const char *restored_content; // nullptr: no overlay file
    const char *faulty_file;      // the file the message must name
    const char *fault; // what the message says after the file: the line, column, path and fault
};

void PrintTo(const MalformedCase &c, std::ostream *out) {
    *out << c.name;
}

class Malformed : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(Malformed, StopsLoadingWithAMessageNamingTheFile) {
    const MalformedCase &c = GetParam();
    TempDir dir;
    // Either file may be left out: with no story the load fails as unreadable, and with no overlay
    // only the story is read.
    if (c.game_data != nullptr)
        dir.write("game_data.json", c.game_data);
    if (c.restored_content != nullptr)
        dir.write("restored_content.json", c.restored_content);
    try {
        load_game_data(dir.path() / "game_data.json");
        FAIL() << "loaded without an error";
    } catch (const ContentError &error) {
        // StartsWith pins down the full path of the faulty file and the fault, and leaves any
        // later text free.
        EXPECT_THAT(error.what(), StartsWith((dir.path() / c.faulty_file).string() + c.fault));
    }
}

// The smallest story that loads, so the overlay cases fail only because of the overlay.
const char *const MINIMAL = R"({"signals": [], "initial_tags": {}})";
// A story whose unknown key, kept in the signal's extra keys, nests 50,000 levels deep.
const std::string DEEP_UNKNOWN_KEY = R"({"initial_tags": {}, "signals": [{"path_id": 1,
    "flavour": )" + std::string(50000, '[') +
                                     std::string(50000, ']') + "}]}";

// Places point at the value at fault. ":1:14" after {"signals": [ is just past its 13 characters,
// where input ends. A missing member points at its object, 1:1. Members point at the quote of
// their name, so "signals is given twice" is at 1:51, the second name. 99999999999999999999 does
// not fit an integer and is shown as 1e+20. With an overlay file present, even "{}", a connection
// without an id is a fault.
INSTANTIATE_TEST_SUITE_P(
    Cases, Malformed,
    ::testing::Values(
        MalformedCase{"Missing", nullptr, nullptr, "game_data.json", ": cannot be read"},
        MalformedCase{"NotJson", "{\"signals\": [", nullptr, "game_data.json",
                      ":1:14: syntax error while parsing value - unexpected end of input"},
        MalformedCase{"NotUtf8", "{\"signals\": [], \"initial_tags\": {}, \"x\": \"\xff\"}",
                      nullptr, "game_data.json",
                      ":1:43: syntax error while parsing value - invalid string: ill-formed UTF-8"},
        MalformedCase{"TopLevelArray", "[]", nullptr, "game_data.json",
                      ": the top level is not a JSON object"},
        MalformedCase{"NoSignals", R"({"initial_tags": {}})", nullptr, "game_data.json",
                      ":1:1: signals is missing"},
        MalformedCase{"NoInitialTags", R"({"signals": []})", nullptr, "game_data.json",
                      ":1:1: initial_tags is missing"},
        MalformedCase{"SignalsNotArray", R"({"signals": {}, "initial_tags": {}})", nullptr,
                      "game_data.json", ":1:2: signals is not an array"},
        MalformedCase{"NoPathId", R"({"signals": [{}], "initial_tags": {}})", nullptr,
                      "game_data.json", ":1:14: signals[0].path_id is missing"},
        MalformedCase{"TextPathId", R"({"signals": [{"path_id": "one"}], "initial_tags": {}})",
                      nullptr, "game_data.json",
                      ":1:15: signals[0].path_id is not an integer: \"one\""},
        MalformedCase{
            "HugePathId", R"({"signals": [{"path_id": 99999999999999999999}], "initial_tags": {}})",
            nullptr, "game_data.json", ":1:15: signals[0].path_id is not an integer: 1e+20"},
        MalformedCase{"TagNotInteger", R"({"signals": [], "initial_tags": {"a": [1]}})", nullptr,
                      "game_data.json", ":1:34: initial_tags.a is not an integer: [1]"},
        MalformedCase{"MaskNotInteger",
                      R"({"signals": [{"path_id": 1, "asa_mask": "x"}], "initial_tags": {}})",
                      nullptr, "game_data.json",
                      ":1:29: signals[0].asa_mask is not an integer mask: \"x\""},
        MalformedCase{"ConnectionsNotArray",
                      R"({"signals": [{"path_id": 1, "connections": 5}], "initial_tags": {}})",
                      nullptr, "game_data.json", ":1:29: signals[0].connections is not an array"},
        MalformedCase{"ComparisonNotObject",
                      R"({"signals": [{"path_id": 1, "comparisons": [3]}], "initial_tags": {}})",
                      nullptr, "game_data.json",
                      ":1:45: signals[0].comparisons[0] is not an object"},
        MalformedCase{"OperationNotInteger",
                      R"({"signals": [{"path_id": 1, "comparisons": [{"operation": "eq"}]}],
                          "initial_tags": {}})",
                      nullptr, "game_data.json",
                      ":1:46: signals[0].comparisons[0].operation is not an integer: \"eq\""},
        MalformedCase{"NameNotText",
                      R"({"signals": [{"path_id": 1, "name": 4}], "initial_tags": {}})", nullptr,
                      "game_data.json", ":1:29: signals[0].name is not a text: 4"},
        MalformedCase{"AchievementNotInteger",
                      R"({"signals": [{"path_id": 1, "achievements": ["a"]}], "initial_tags": {}})",
                      nullptr, "game_data.json",
                      ":1:46: signals[0].achievements[0] is not an integer: \"a\""},
        MalformedCase{"ActTagNotInteger",
                      R"({"signals": [], "initial_tags": {}, "act_tags": [null]})", nullptr,
                      "game_data.json", ":1:50: act_tags[0] is not an integer mask: null"},
        MalformedCase{"ConnectionWithoutIdUnderOverlay",
                      R"({"signals": [{"path_id": 1, "connections": [{}]}], "initial_tags": {}})",
                      "{}", "game_data.json", ":1:45: signals[0].connections[0].id is missing"},
        MalformedCase{
            "DeepUnknownKey", DEEP_UNKNOWN_KEY.c_str(), nullptr, "game_data.json",
            ":2:268: signals[0].flavour[0][0][0][0][0]... is nested deeper than 256 levels"},
        MalformedCase{"SignalsGivenTwice",
                      R"({"signals": [{"path_id": 1}], "initial_tags": {}, "signals": []})",
                      nullptr, "game_data.json", ":1:51: signals is given twice"},
        MalformedCase{"OverlayNotJson", MINIMAL, "{", "restored_content.json",
                      ":1:2: syntax error while parsing object key"},
        MalformedCase{"OverlayOverrideGivenTwice", MINIMAL,
                      R"({"connection_overrides": {"1": {}, "1": {"mark_restored": false}}})",
                      "restored_content.json", ":1:36: connection_overrides.1 is given twice"},
        MalformedCase{"OverlayComparisonsNotArray", MINIMAL,
                      R"({"connection_overrides": {"1": {"comparisons": {}}}})",
                      "restored_content.json",
                      ":1:33: connection_overrides.1.comparisons is not an array"},
        MalformedCase{"OverlayTagChangesNotObject", MINIMAL,
                      R"({"connection_overrides": {"1": {"tag_changes": []}}})",
                      "restored_content.json",
                      ":1:33: connection_overrides.1.tag_changes is not an object"},
        MalformedCase{"OverlayOverridesNotObject", MINIMAL, R"({"connection_overrides": []})",
                      "restored_content.json", ":1:2: connection_overrides is not an object"}),
    [](const auto &info) { return info.param.name; });

TEST(LoadGameData, TellsTheMembersItDoesNotReadWithTheNearestKnownName) {
    TempDir dir;
    const auto path = dir.write("game_data.json", R"({"signals": [{"path_id": 1,
        "connections": [{"id": 12, "comparsions": [], "flavour": "kept"}]}],
        "initial_tags": {}, "manager": {"initial_msk": 1}})");
    dir.write("restored_content.json", R"({"connection_overrides": {"12": {"reasn": "why"}}})");
    std::vector<UnknownMember> unknown;
    // true keeps the overlay on, and the list receives one UnknownMember per unread key; here the
    // story's three come first, in file order, then the overlay's one.
    const GameData data = load_game_data(path, true, &unknown);
    // A misspelt key gets the closest known name ("comparsions" gives "comparisons"), while one
    // with no near name, like "flavour", gets an empty text.
    const std::vector<std::tuple<std::string, std::string, std::string>> expected = {
        {"game_data.json", "signals[0].connections[0].comparsions", "comparisons"},
        {"game_data.json", "signals[0].connections[0].flavour", ""},
        {"game_data.json", "manager.initial_msk", "initial_mask"},
        {"restored_content.json", "connection_overrides.12.reasn", "reason"},
    };
    std::vector<std::tuple<std::string, std::string, std::string>> told;
    for (const UnknownMember &member : unknown)
        told.emplace_back(member.file.filename(), member.path.text(), member.nearest);
    EXPECT_EQ(told, expected);
    EXPECT_EQ(data.signals[0].connections[0].extra,
              Json::parse(R"({"comparsions": [], "flavour": "kept"})"))
        << "still kept for the tools";
}

// Without an overlay the connection id is not read, so a text id is no fault and stays in extra as
// given.
TEST(LoadGameData, ConnectionIdIsNotReadWithoutTheOverlay) {
    TempDir dir;
    const auto path = dir.write(
        "game_data.json",
        R"({"signals": [{"path_id": 1, "connections": [{"id": "first"}]}], "initial_tags": {}})");
    const GameData data = load_game_data(path);
    EXPECT_FALSE(data.signals[0].connections[0].id.has_value());
    EXPECT_EQ(data.signals[0].connections[0].extra["id"], "first");
}

// resolve_audio takes the part after the last / or \, lower-cases it, looks it up in the audio map
// and joins the file it finds to the root: "a/b\\c\\YES" becomes "yes" and finds Yes.MP3. Map keys
// are not lower-cased, so "Upper" is never found. "folder/" leaves an empty name, which is found
// under "". An empty or null file counts as absent.
TEST(MediaManifest, ResolvesTheLastComponentLowerCased) {
    TempDir dir;
    const MediaManifest manifest = load_media_manifest(dir.write("media_manifest.json", R"({
        "audio": {"yes": "assets/audio/Yes.MP3", "yes.mp3": "assets/audio/other.wav",
                  "intercepted-id": "assets/audio/INTERCEPTED-ID.wav", "Upper": "assets/audio/u.wav",
                  "": "assets/audio/empty.wav", "blank": "", "gone": null}})"));
    const std::filesystem::path root = "/root";
    struct Case {
        const char *reference;
        std::optional<std::filesystem::path> file;
    };
    const Case cases[] = {
        {"yes", root / "assets/audio/Yes.MP3"},
        {"Yes", root / "assets/audio/Yes.MP3"},
        {"a\\b/Yes", root / "assets/audio/Yes.MP3"},
        {"a/b\\c\\YES", root / "assets/audio/Yes.MP3"},
        {"folder/Yes.mp3", root / "assets/audio/other.wav"},
        {"intercepted-id", root / "assets/audio/INTERCEPTED-ID.wav"},
        {"Upper", std::nullopt},
        {"upper", std::nullopt},
        {"folder/", root / "assets/audio/empty.wav"},
        {"blank", std::nullopt},
        {"gone", std::nullopt},
        {"missing", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(resolve_audio(manifest, root, c.reference), c.file) << c.reference;
}

// A manifest with no "audio" object still loads, and every lookup then finds nothing.
TEST(MediaManifest, WithoutAudioEveryReferenceIsAbsent) {
    TempDir dir;
    const MediaManifest manifest = load_media_manifest(dir.write("media_manifest.json", "{}"));
    EXPECT_EQ(resolve_audio(manifest, "/root", "yes"), std::nullopt);
}

TEST(MediaManifest, MalformedFilesNameTheFile) {
    TempDir dir;
    // In turn: a top-level array, audio that is not an object, an audio file that is not a text,
    // and text that is not JSON.
    for (const char *contents : {"[]", "{\"audio\": []}", "{\"audio\": {\"a\": 3}}", "nope"}) {
        const auto path = dir.write("media_manifest.json", contents);
        // The rethrow lets EXPECT_THROW check the type while the inner check reads the message.
        EXPECT_THROW(
            {
                try {
                    load_media_manifest(path);
                } catch (const ContentError &error) {
                    EXPECT_THAT(error.what(), HasSubstr("media_manifest.json"));
                    throw;
                }
            },
            ContentError)
            << contents;
    }
}

} // namespace
} // namespace zanto
