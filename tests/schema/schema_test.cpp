// The story schemas of docs/schema/ against the game's own loader. Every shipped story file and
// every fixture must pass both; a table of unusual and broken files must get the verdict it
// expects from each, so that the schema and the loader cannot drift apart unnoticed. The few
// rules on which they differ on purpose are rows of the table, as the format reference lists them.
#include "engine/content.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace zanto {
namespace {

namespace fs = std::filesystem;

enum class FileKind { game_data, restored_content, media_manifest };

// Gives the name the validator takes before '=' in each argument and, with .json added, the file
// name the case test writes. The final empty return is reached only by a value outside the three
// enumerators.
const char *kind_name(FileKind kind) {
    switch (kind) {
    case FileKind::game_data:
        return "game_data";
    case FileKind::restored_content:
        return "restored_content";
    case FileKind::media_manifest:
        return "media_manifest";
    }
    return "";
}

// What one judge said of a file, with its reason when it refused.
struct Verdict {
    // Starts as a refusal, so a default Verdict counts as rejected.
    bool accepted = false;
    std::string why;
};

// Reads the whole file in binary mode, with no newline translation. It serves the validator's
// output, its error log and the format reference.
std::string file_text(const fs::path &path) {
    std::ifstream stream(path, std::ios::binary);
    std::ostringstream text;
    text << stream.rdbuf();
    return text.str();
}

// Wraps text in single quotes so the shell passes a path with spaces as one argument.
std::string quoted(const std::string &text) {
    return "'" + text + "'";
}

// Runs the schema validator (Debian's python3-jsonschema) once over every file.
std::vector<Verdict> schema_verdicts(const std::vector<std::pair<FileKind, fs::path>> &files) {
    // Scratch folder for the validator's stdout and stderr files.
    testing::TempDir io;
    // The command is the interpreter, the validator script and the schema folder, followed by one
    // kind=path argument per file in the caller's order. Answers are matched to files only by that
    // order.
    std::string command = quoted(ZANTO_SCHEMA_PYTHON) + " " + quoted(ZANTO_SCHEMA_VALIDATOR) + " " +
                          quoted(ZANTO_SCHEMA_DIR);
    for (const auto &[kind, path] : files)
        command += " " + quoted(std::string(kind_name(kind)) + "=" + path.string());
    const fs::path out = io.path() / "out";
    const fs::path err = io.path() / "err";
    // Output goes to files rather than a pipe, so stderr can be shown when the run fails or the
    // number of answers is wrong.
    command += " > " + quoted(out) + " 2> " + quoted(err);
    // EXPECT rather than ASSERT: a failed run is reported, parsing goes on with whatever output
    // exists, and the padding below still returns one verdict per file.
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the schema validator did not run: " << file_text(err);
    std::vector<Verdict> verdicts;
    std::istringstream lines(file_text(out));
    for (std::string line; std::getline(lines, line);) {
        // Each output line is one JSON object with a boolean 'valid' and, when refused, an 'error'
        // text that defaults to empty.
        const Json answer = Json::parse(line);
        verdicts.push_back({answer.at("valid").get<bool>(), answer.value("error", "")});
    }
    EXPECT_EQ(verdicts.size(), files.size()) << file_text(err);
    // Pads missing answers with refusals, or drops extra ones, so callers can index the result by
    // file position. For example, 5 files and 3 lines give verdicts 3 and 4 the text 'no answer
    // from the validator'.
    verdicts.resize(files.size(), Verdict{false, "no answer from the validator"});
    return verdicts;
}

// Loads a file as the game does. An overlay is loaded through the game data beside it.
Verdict loader_verdict(FileKind kind, const fs::path &path) {
    // Only ContentError becomes a refusal; any other exception propagates to the test.
    try {
        if (kind == FileKind::media_manifest)
            load_media_manifest(path);
        else
            load_game_data(path.parent_path() / "game_data.json", true);
        return {true, ""};
    } catch (const ContentError &error) {
        return {false, error.what()};
    }
}

// Every story file below a folder, by its name.
void collect_story_files(const fs::path &folder, std::vector<std::pair<FileKind, fs::path>> &out) {
    // Matched on the exact file name, so other JSON files in the tree are skipped.
    const std::map<std::string, FileKind> kinds = {
        {"game_data.json", FileKind::game_data},
        {"restored_content.json", FileKind::restored_content},
        {"media_manifest.json", FileKind::media_manifest}};
    // Appends in the iterator's order, which the filesystem decides; callers pair verdicts with
    // files by position, never by name.
    for (const auto &entry : fs::recursive_directory_iterator(folder)) {
        const auto found = kinds.find(entry.path().filename().string());
        // Only regular files count, so a folder named like a story file is passed over.
        if (entry.is_regular_file() && found != kinds.end())
            out.emplace_back(found->second, entry.path());
    }
}

TEST(StorySchema, ShippedStoryAndEveryFixturePassTheSchemaAndTheLoader) {
    std::vector<std::pair<FileKind, fs::path>> files;
    collect_story_files(fs::path(ZANTO_SOURCE_DATA_ROOT) / "data", files);
    // Checked before the fixtures are added, so the count covers only the shipped folder.
    ASSERT_EQ(files.size(), 3u) << "the shipped game data, overlay and manifest";
    collect_story_files(ZANTO_TEST_FIXTURES, files);
    // A single validator run judges every file, shipped and fixture alike.
    const std::vector<Verdict> schema = schema_verdicts(files);
    for (size_t i = 0; i < files.size(); ++i) {
        // The loader judges each file in-process, after the schema has judged them all.
        const Verdict loader = loader_verdict(files[i].first, files[i].second);
        EXPECT_TRUE(schema[i].accepted) << files[i].second << ": " << schema[i].why;
        EXPECT_TRUE(loader.accepted) << files[i].second << ": " << loader.why;
    }
}

// A story file that only differs from a sound one where a case says.
struct FileCase {
    // Shown in failure messages to say which row broke.
    const char *name;
    FileKind kind;
    std::string text;
    // The two expected verdicts are kept apart so a row can record a difference between loader and
    // schema.
    bool loader_accepts;
    bool schema_accepts;
};

std::string story_with_signal(const std::string &signal) {
    // Wraps one or more signal objects, comma-joined by the caller, into a story with empty
    // initial_tags. For example, "7" gives a signals array holding the number 7.
    return R"({"signals": [)" + signal + R"(], "initial_tags": {}})";
}

std::string story_with(const std::string &members) {
    // Appends members after a sound signal with path_id 1. The caller's text follows a comma, so
    // an empty string would leave a trailing comma.
    return R"({"signals": [{"path_id": 1}], "initial_tags": {}, )" + members + "}";
}

std::string overlay_with(const std::string &override_text) {
    // Keys the override "12", the connection id in OVERLAY_BASE, so an override case lands on a
    // real connection unless the case changes the key.
    return R"({"connection_overrides": {"12": )" + override_text + "}}";
}

std::string manifest_with(const std::string &entries) {
    return R"({"audio": {)" + entries + "}}";
}

std::string nested_arrays(int depth) {
    // Gives depth opening brackets followed by depth closing brackets; for example, 3 gives
    // [[[]]].
    return std::string(depth, '[') + std::string(depth, ']');
}

// The story an overlay case is applied to: connection 12 has rules and tag changes.
const char *const OVERLAY_BASE = R"({"signals": [{"path_id": 1, "connections": [
    {"id": 12, "comparisons": [{"origin": "a", "operation": 1, "target_value": 1}],
     "tag_changes": {"a": 1}}]}], "initial_tags": {"a": 0}})";

// Built once on the first call and kept for the run, so both loops in the case test index the same
// rows.
const std::vector<FileCase> &file_cases() {
    using K = FileKind;
    static const std::vector<FileCase> cases = {
        // Readings the game takes, so the schema must take them too.
        {"integers in every form the game reads", K::game_data,
         story_with_signal(R"({"path_id": "7", "id": " -3 ", "asa_mask": false,
             "generated_mask": 2.9, "tag_changes": {"a": "+0004", "b": true, "c": -2.5},
             "achievements": [1, 1.0, "2"]})"),
         true, true},
        {"the ends of the integer range", K::game_data,
         story_with_signal(R"({"path_id": -9223372036854775808, "id": "9223372036854775807",
             "tag_changes": {"a": "\t-0009223372036854775808 ", "b": 9223372036854775807}})"),
         true, true},
        {"masks take all 64 bits", K::game_data,
         story_with(R"("act_tags": [18446744073709551615, "18446744073709551615", -1])"), true,
         true},
        {"nulls where the game takes them", K::game_data,
         story_with_signal(R"({"path_id": 1, "note": null, "comparisons": [
             {"origin": null, "target_tag": null}], "connections": [{"id": 2, "note": null}]})"),
         true, true},
        {"flags are read by their truth", K::game_data,
         story_with_signal(R"({"path_id": 1, "hijack": "false"}, {"path_id": 2, "hijack": [0]},
             {"path_id": 3, "hijack": null})"),
         true, true},
        {"operations outside 0 to 5 are read (the rule fails)", K::game_data,
         story_with_signal(R"({"path_id": 1, "comparisons": [{"origin": "a", "operation": 9}]})"),
         true, true},
        {"an editor's $schema member", K::game_data,
         R"({"$schema": "../docs/schema/game_data.schema.json", "signals": [], "initial_tags": {}})",
         true, true},
        {"overrides that are skipped or match no connection", K::restored_content,
         R"({"connection_overrides": {"12": null, "13": {}, "-4": {"mark_restored": 0}}})", true,
         true},
        {"an override replacing rules and tag changes", K::restored_content,
         overlay_with(R"({"comparisons": [], "tag_changes": {"a": "2"}, "reason": "why"})"), true,
         true},
        {"manifest entries that name no file", K::media_manifest,
         manifest_with(R"("yes": null, "no": "", "name-mara lee": "assets/audio/x.wav")"), true,
         true},

        // Faults both refuse.
        {"top level not an object", K::game_data, "[]", false, false},
        {"syntax error: a trailing comma", K::game_data, story_with(R"("notes": {},)"), false,
         false},
        {"NaN is not JSON", K::game_data, story_with(R"("act_tags": [NaN])"), false, false},
        {"not UTF-8", K::game_data, story_with("\"notes\": {\"a\": \"\xff\"}"), false, false},
        {"signals missing", K::game_data, R"({"initial_tags": {}})", false, false},
        {"initial_tags missing", K::game_data, R"({"signals": []})", false, false},
        {"signals not an array", K::game_data, R"({"signals": {}, "initial_tags": {}})", false,
         false},
        {"a signal that is not an object", K::game_data, story_with_signal("7"), false, false},
        {"path_id missing", K::game_data, story_with_signal(R"({"id": 1})"), false, false},
        {"path_id not a number", K::game_data, story_with_signal(R"({"path_id": "seven"})"), false,
         false},
        {"path_id null", K::game_data, story_with_signal(R"({"path_id": null})"), false, false},
        {"an integer past 64 bits", K::game_data,
         story_with_signal(R"({"path_id": 9223372036854775808})"), false, false},
        {"an integer text past 64 bits", K::game_data,
         story_with_signal(R"({"path_id": 1, "id": "-9223372036854775809"})"), false, false},
        {"an integer text with a fraction", K::game_data,
         story_with_signal(R"({"path_id": 1, "tag_changes": {"a": "1.5"}})"), false, false},
        {"a mask text in hexadecimal", K::game_data,
         story_with_signal(R"({"path_id": 1, "asa_mask": "0x10"})"), false, false},
        {"a mask past 64 bits", K::game_data, story_with(R"("act_tags": [18446744073709551616])"),
         false, false},
        {"a mask text past 64 bits", K::game_data,
         story_with(R"("act_tags": ["18446744073709551616"])"), false, false},
        {"a tag amount that is null", K::game_data,
         R"({"signals": [], "initial_tags": {"a": null}})", false, false},
        {"initial_tags not an object", K::game_data, R"({"signals": [], "initial_tags": []})",
         false, false},
        {"manager not an object", K::game_data, story_with(R"("manager": 0)"), false, false},
        {"initial_mask not a mask", K::game_data, story_with(R"("manager": {"initial_mask": "x"})"),
         false, false},
        {"a note text that is not text", K::game_data, story_with(R"("notes": {"a": 5})"), false,
         false},
        {"an achievement name that is not text", K::game_data,
         story_with(R"("achievement_names": [1])"), false, false},
        {"comparisons not an array", K::game_data,
         story_with_signal(R"({"path_id": 1, "comparisons": {}})"), false, false},
        {"a rule that is not an object", K::game_data,
         story_with_signal(R"({"path_id": 1, "comparisons": [1]})"), false, false},
        {"an origin that is not text", K::game_data,
         story_with_signal(R"({"path_id": 1, "comparisons": [{"origin": 5}]})"), false, false},
        {"a target_value that is not a number", K::game_data,
         story_with_signal(R"({"path_id": 1, "comparisons": [{"target_value": "abc"}]})"), false,
         false},
        {"a caller name that is null", K::game_data,
         story_with_signal(R"({"path_id": 1, "user_name": null})"), false, false},
        {"a soundtrack that is not text", K::game_data,
         story_with_signal(R"({"path_id": 1, "soundtrack": false})"), false, false},
        {"a note key that is a number", K::game_data,
         story_with_signal(R"({"path_id": 1, "note": 3})"), false, false},
        {"achievements not an array", K::game_data,
         story_with_signal(R"({"path_id": 1, "achievements": "1"})"), false, false},
        {"connections not an array", K::game_data,
         story_with_signal(R"({"path_id": 1, "connections": {}})"), false, false},
        {"a connection that is not an object", K::game_data,
         story_with_signal(R"({"path_id": 1, "connections": ["Lighthouse"]})"), false, false},
        {"a connection's sound that is null", K::game_data,
         story_with_signal(R"({"path_id": 1, "connections": [{"sound": null}]})"), false, false},
        {"a preferred connection that is null", K::game_data,
         story_with_signal(R"({"path_id": 1, "preferred_connection": null})"), false, false},
        {"connection_overrides not an object", K::restored_content,
         R"({"connection_overrides": []})", false, false},
        {"an override that is a number", K::restored_content, overlay_with("5"), false, false},
        {"an override's comparisons not an array", K::restored_content,
         overlay_with(R"({"comparisons": {}})"), false, false},
        {"an override's tag_changes not an object", K::restored_content,
         overlay_with(R"({"tag_changes": []})"), false, false},
        {"an override's rule with a bad operation", K::restored_content,
         overlay_with(R"({"comparisons": [{"origin": "a", "operation": "two"}]})"), false, false},
        {"an override's reason that is not text", K::restored_content,
         overlay_with(R"({"reason": 3})"), false, false},
        {"audio not an object", K::media_manifest, R"({"audio": ["yes.wav"]})", false, false},
        {"an audio entry that is a number", K::media_manifest, manifest_with(R"("yes": 5)"), false,
         false},

        // Where the two differ on purpose (the format reference says why).
        {"an unknown member: the game ignores it, the schema marks it", K::game_data,
         story_with_signal(R"({"path_id": 1, "comparsions": []})"), true, false},
        {"a connection id the game never reads without an overlay", K::game_data,
         story_with_signal(R"({"path_id": 1, "connections": [{"id": "twelve"}]})"), true, false},
        {"an override key that no connection id can match", K::restored_content,
         R"({"connection_overrides": {"id12": {"reason": "x"}}})", true, false},
        {"a manifest key the game never looks up", K::media_manifest,
         manifest_with(R"("Yes": "assets/audio/yes.wav")"), true, false},
        {"a key given twice: JSON allows it, the game does not", K::game_data,
         story_with(R"("notes": {}, "notes": {})"), false, true},
        {"nesting deeper than the game reads", K::game_data,
         story_with_signal(R"({"path_id": 1, "hijack": )" + nested_arrays(300) + "}"), false, true},
        {"a mask past 63 bits written with an exponent", K::game_data,
         story_with(R"("act_tags": [1e19])"), false, true},
    };
    return cases;
}

TEST(StorySchema, SchemaAndLoaderGiveEachFileTheExpectedVerdict) {
    // Each case gets its own caseN/ folder, so the loader's game_data.json lookup sees only that
    // case's files.
    testing::TempDir root;
    std::vector<std::pair<FileKind, fs::path>> files;
    for (size_t i = 0; i < file_cases().size(); ++i) {
        const FileCase &file_case = file_cases()[i];
        const std::string folder = "case" + std::to_string(i) + "/";
        // An overlay is loaded only through the game data beside it, so overlay cases get
        // OVERLAY_BASE there, whose connection 12 the overrides address.
        if (file_case.kind == FileKind::restored_content)
            root.write(folder + "game_data.json", OVERLAY_BASE);
        // The file is named by its kind, so a game_data case is the very game_data.json the loader
        // opens.
        files.emplace_back(file_case.kind, root.write(folder + kind_name(file_case.kind) + ".json",
                                                      file_case.text));
    }
    // files holds one entry per case in case order, so schema[i] and file_cases()[i] describe the
    // same file.
    const std::vector<Verdict> schema = schema_verdicts(files);
    for (size_t i = 0; i < files.size(); ++i) {
        const FileCase &file_case = file_cases()[i];
        const Verdict loader = loader_verdict(file_case.kind, files[i].second);
        EXPECT_EQ(loader.accepted, file_case.loader_accepts)
            << file_case.name << ": the loader said " << loader.why;
        EXPECT_EQ(schema[i].accepted, file_case.schema_accepts)
            << file_case.name << ": the schema said " << schema[i].why;
    }
}

// The overlay addresses connections by id, a rule across two files that no schema of one file
// can state.
TEST(StorySchema, AConnectionWithoutIdBesideAnOverlayIsRefusedByTheLoaderAlone) {
    testing::TempDir root;
    // The connection has a name but no id. On its own that is well formed, so the schema, which
    // judges one file at a time, accepts both files.
    const fs::path game = root.write("game_data.json", story_with_signal(R"({"path_id": 1,
        "connections": [{"name": "Lighthouse"}]})"));
    const fs::path overlay = root.write("restored_content.json", overlay_with("{}"));
    const std::vector<Verdict> schema =
        schema_verdicts({{FileKind::game_data, game}, {FileKind::restored_content, overlay}});
    EXPECT_TRUE(schema[0].accepted) << schema[0].why;
    EXPECT_TRUE(schema[1].accepted) << schema[1].why;
    // Loading the game data also loads the overlay in the same folder, and that is where the
    // missing id is refused. The message must name the member by its path, not only say that
    // loading failed.
    const Verdict loader = loader_verdict(FileKind::game_data, game);
    EXPECT_FALSE(loader.accepted);
    EXPECT_NE(loader.why.find("signals[0].connections[0].id is missing"), std::string::npos)
        << loader.why;
}

// The reference quotes the example story: each block marked with a fixture's file name holds
// that file's JSON, so the example a writer copies is the one these tests load and check.
TEST(StorySchema, TheReferenceQuotesTheExampleStoryFiles) {
    const std::string reference = file_text(ZANTO_FORMAT_REFERENCE);
    // Captures the file name in an HTML comment marker, then the body of the ```json fence after
    // it. Matching stops lazily at the first closing fence, so two quoted blocks never merge.
    const std::regex quoted_file(R"(<!-- file: ([a-z_]+\.json) -->\s*```json\n([\s\S]*?)```)");
    std::map<std::string, Json> quotes;
    for (auto match = std::sregex_iterator(reference.begin(), reference.end(), quoted_file);
         match != std::sregex_iterator(); ++match)
        quotes[(*match)[1]] = Json::parse((*match)[2].str());
    const fs::path example = fs::path(ZANTO_TEST_FIXTURES) / "story_format";
    for (const char *name : {"game_data.json", "restored_content.json", "media_manifest.json"}) {
        // map::count is 0 or 1, so this only checks that the name was quoted at all.
        ASSERT_EQ(quotes.count(name), 1u) << name << " is not quoted in the reference";
        // Compared as parsed JSON, so indentation and line breaks in the reference don't matter.
        // The fixture folder lies under ZANTO_TEST_FIXTURES, so the first test also loads and
        // validates these same files.
        EXPECT_EQ(quotes[name], Json::parse(file_text(example / name))) << name;
    }
}

} // namespace
} // namespace zanto
