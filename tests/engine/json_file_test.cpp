/*
 * Checks the JSON layer under the content loader. parse_json_text refuses nesting past
 * MAX_JSON_DEPTH and a key given twice in one object, keeps members in file order, and otherwise
 * gives what nlohmann's own parser gives; its faults are short ContentError messages whose paths
 * are cut after eight steps. json_excerpt quotes a value in at most 80 bytes before an added
 * "...". read_json_object_file reads only regular files, following links, up to
 * MAX_STORY_FILE_BYTES. JsonPath names a value, and JsonPlaces finds the line and column where
 * that value begins, counted in characters.
 */
#include "engine/json_fields.h"
#include "engine/json_file.h"
#include "support/temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

namespace zanto {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using testing::TempDir;

// depth levels of empty arrays, each inside the next: 2 gives "[[]]".
std::string nested_arrays(size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

// depth objects, each holding the next under "a", with 1 innermost: 2 gives {"a": {"a": 1}}.
std::string nested_objects(size_t depth) {
    std::string text;
    for (size_t i = 0; i < depth; ++i)
        text += "{\"a\": ";
    return text + "1" + std::string(depth, '}');
}

// An object with count members k0, k1, ... in that order, then the given tail.
std::string many_keys(size_t count, const std::string &tail = "") {
    // Each member ends in ", ", so a tail must too; a count of 2 gives {"k0": 0, "k1": 1, "end":
    // true}.
    std::string text = "{";
    for (size_t i = 0; i < count; ++i)
        text += "\"k" + std::to_string(i) + "\": " + std::to_string(i) + ", ";
    return text + tail + "\"end\": true}";
}

// The texts and values of these tables are made when their test runs: every test program's
// start registers every case, and copies of texts and documents this large would slow each one.
struct ParseCase {
    const char *name;
    std::string (*text)();
    const char *fault; // a part of the message; null when the text must parse
};

void PrintTo(const ParseCase &c, std::ostream *out) {
    *out << c.name;
}

class ParseJsonText : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseJsonText, RefusesHostileNestingAndRepeatedKeys) {
    const ParseCase &c = GetParam();
    const std::string text = c.text();
    // A text that must parse has to give the same value as Json::parse.
    if (c.fault == nullptr) {
        const Json value = parse_json_text(text);
        EXPECT_EQ(value, Json::parse(text)) << "the same document as the library's own parser";
        return;
    }
    try {
        parse_json_text(text);
        FAIL() << "parsed without an error";
    } catch (const ContentError &error) {
        // The message must hold the fault and stay under 300 bytes, even for texts 50,000 levels
        // deep or 100,000 characters long, so the paths and quotes in it must be cut short.
        EXPECT_THAT(error.what(), HasSubstr(c.fault));
        EXPECT_LT(std::string(error.what()).size(), 300u) << "a short message: " << error.what();
    }
}

// At MAX_JSON_DEPTH levels the text parses, and one level more fails. The message path shows eight
// steps and then "...": "mask" and seven [0], or signals, [0], flavour and five [0]. Repeats count
// only within one object, by exact case, however far apart they are: k7 is caught after 50,000
// keys. {"mask": is 9 characters, so input ends at column 10; those 10 plus 100,000 x's put the
// end of the unclosed text at 100011.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseJsonText,
    ::testing::Values(
        ParseCase{"ArraysAtTheDepthLimit", [] { return nested_arrays(MAX_JSON_DEPTH); }, nullptr},
        ParseCase{"ArraysOneLevelTooDeep", [] { return nested_arrays(MAX_JSON_DEPTH + 1); },
                  "[0][0][0][0][0][0][0][0]... is nested deeper than 256 levels"},
        ParseCase{"ObjectsAtTheDepthLimit", [] { return nested_objects(MAX_JSON_DEPTH); }, nullptr},
        ParseCase{"ObjectsFiftyThousandDeep", [] { return nested_objects(50000); },
                  "a.a.a.a.a.a.a.a... is nested deeper than 256 levels"},
        ParseCase{"SaveMaskTwentyThousandDeep",
                  [] { return "{\"mask\": " + nested_arrays(20000) + "}"; },
                  "mask[0][0][0][0][0][0][0]... is nested"},
        ParseCase{"StoryKeyFiftyThousandDeep",
                  [] {
                      return R"({"signals": [{"path_id": 1, "flavour": )" + nested_arrays(50000) +
                             "}]}";
                  },
                  "signals[0].flavour[0][0][0][0][0]... is nested"},
        ParseCase{"RepeatedTopLevelKey",
                  [] { return std::string(R"({"mask": "bad", "mask": 3})"); },
                  "mask is given twice in one object"},
        ParseCase{"RepeatedKeyOfAnEntry",
                  [] {
                      return std::string(R"({"signals": [{"path_id": 1}, {"path_id": 2,
                  "id": 4, "path_id": 2}]})");
                  },
                  "signals[1].path_id is given twice"},
        ParseCase{"RepeatedKeyFarApart", [] { return many_keys(50000, "\"k7\": 0, "); },
                  "k7 is given twice"},
        ParseCase{"SameKeyInTwoObjects",
                  [] { return std::string(R"({"a": {"x": 1}, "b": {"x": 1}, "x": [{"x": 2}]})"); },
                  nullptr},
        ParseCase{"KeysDifferingInCase",
                  [] { return std::string(R"({"Mask": 1, "mask": 2, "MASK": 3})"); }, nullptr},
        ParseCase{"NotJson", [] { return std::string(R"({"mask": )"); },
                  "line 1, column 10: syntax error while parsing value"},
        ParseCase{"TrailingText", [] { return std::string(R"({"mask": 1} {})"); },
                  "line 1, column 13: syntax error"},
        ParseCase{"TrailingComma", [] { return std::string("{\"mask\": 1,\n}"); },
                  "line 2, column 1: syntax error while parsing object key"},
        ParseCase{"LongUnclosedText", [] { return "{\"mask\": \"" + std::string(100000, 'x'); },
                  "line 1, column 100011: syntax error"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ParseJsonTextOrder, ManyMembersKeepFileOrder) {
    // 100,000 numbered keys plus "end" make 100001 members, enough to show that order is kept at
    // size.
    const Json value = parse_json_text(many_keys(100000));
    ASSERT_EQ(value.size(), 100001u);
    size_t index = 0;
    for (const auto &[key, number] : value.items()) {
        if (key == "end")
            break;
        ASSERT_EQ(key, "k" + std::to_string(index)) << "at place " << index;
        // Each key's number is its place in the file.
        ASSERT_EQ(number, index);
        ++index;
    }
    EXPECT_EQ(index, 100000u);
    EXPECT_EQ(value.back(), true) << "the last member stays last";
}

// A value made when its test runs, and the exact excerpt expected for it.
struct ExcerptCase {
    const char *name;
    Json (*value)();
    std::string excerpt;
};

void PrintTo(const ExcerptCase &c, std::ostream *out) {
    *out << c.name;
}

class JsonExcerpt : public ::testing::TestWithParam<ExcerptCase> {};

TEST_P(JsonExcerpt, QuotesAShortPrefix) {
    EXPECT_EQ(json_excerpt(GetParam().value()), GetParam().excerpt);
}

std::string repeated(const std::string &piece, size_t count) {
    std::string text;
    for (size_t i = 0; i < count; ++i)
        text += piece;
    return text;
}

Json counting_array(int count) {
    Json numbers = Json::array();
    for (int i = 0; i < count; ++i)
        numbers.push_back(i);
    return numbers;
}

// The excerpt is compact JSON cut at 80 bytes, with "..." added. 78 x's and two quotes fit
// exactly, and a longer text keeps the quote and 79 x's. Each "é" takes two bytes, so the quote
// and 39 of them make 79, and a 40th would pass 80. The array's "[0," through "28," plus "29" also
// total 80 bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, JsonExcerpt,
    ::testing::Values(
        ExcerptCase{"Number", [] { return Json(-42); }, "-42"},
        ExcerptCase{"ShortText", [] { return Json("café"); }, "\"café\""},
        ExcerptCase{"ExactlyEightyBytes", [] { return Json(std::string(78, 'x')); },
                    "\"" + std::string(78, 'x') + "\""},
        ExcerptCase{"LongText", [] { return Json(std::string(1000000, 'x')); },
                    "\"" + std::string(79, 'x') + "..."},
        ExcerptCase{"LongTextNeverSplitsACharacter", [] { return Json(repeated("é", 100)); },
                    "\"" + repeated("é", 39) + "..."},
        ExcerptCase{"LongArray", [] { return counting_array(100000); },
                    "[0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,"
                    "29..."}),
    [](const auto &info) { return std::string(info.param.name); });

// Which kind of file stands at the path read.
struct FileKindCase {
    const char *name;
    // Puts whatever must stand at the path, or nothing.
    void (*make)(const std::filesystem::path &place);
    // A regular expression, hence the escaped parentheses, matched against the error stream after
    // the path and ": ".
    const char *fault;
};

void PrintTo(const FileKindCase &c, std::ostream *out) {
    *out << c.name;
}

class ReadJsonObjectFile : public ::testing::TestWithParam<FileKindCase> {};

// A named pipe without a writer would block a plain open() forever, so the read runs in a child
// process that an alarm ends: a blocked read fails the test instead of hanging it.
TEST_P(ReadJsonObjectFile, ReadsOnlyRegularFiles) {
    TempDir dir;
    const std::filesystem::path place = dir.path() / "game_data.json";
    GetParam().make(place);
    const std::string fault = GetParam().fault;
    // EXPECT_EXIT runs this block in a child process that exits 0 whether or not the read fails,
    // so only the text on the error stream decides the case.
    EXPECT_EXIT(
        {
            alarm(10);
            try {
                read_json_object_file(place);
                std::cerr << "read without an error";
            } catch (const ContentError &error) {
                std::cerr << error.what();
            }
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), place.string() + ": " + fault);
}

// A link to /dev/zero is refused although links are followed, so the kind checked is that of the
// target. The oversized file is grown by resize_file to one byte past MAX_STORY_FILE_BYTES, so the
// test writes no data. The missing file's message carries the system's reason in parentheses.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadJsonObjectFile,
    ::testing::Values(FileKindCase{"Missing", [](const std::filesystem::path &) {},
                                   "cannot be read \\(No such file or directory\\)"},
                      FileKindCase{"Folder",
                                   [](const std::filesystem::path &place) {
                                       std::filesystem::create_directory(place);
                                   },
                                   "is a folder, not a file"},
                      FileKindCase{"NamedPipe",
                                   [](const std::filesystem::path &place) {
                                       ASSERT_EQ(mkfifo(place.c_str(), 0600), 0);
                                   },
                                   "is not a regular file"},
                      FileKindCase{"LinkToAnEndlessDevice",
                                   [](const std::filesystem::path &place) {
                                       std::filesystem::create_symlink("/dev/zero", place);
                                   },
                                   "is not a regular file"},
                      FileKindCase{"LargerThanAnyStory",
                                   [](const std::filesystem::path &place) {
                                       std::ofstream(place) << "{}";
                                       std::filesystem::resize_file(place,
                                                                    MAX_STORY_FILE_BYTES + 1);
                                   },
                                   "is larger than 64 MB"}),
    [](const auto &info) { return std::string(info.param.name); });

// A link to a regular file is read as its target, here a file in a subfolder.
TEST(ReadJsonObjectFileLink, FollowsALinkToARegularFile) {
    TempDir dir;
    const std::filesystem::path target = dir.write("story/real.json", R"({"signals": []})");
    std::filesystem::create_symlink(target, dir.path() / "game_data.json");
    EXPECT_EQ(read_json_object_file(dir.path() / "game_data.json"),
              Json::parse(R"({"signals": []})"));
}

} // namespace
} // namespace zanto

namespace zanto {
namespace {

// Member names are joined with dots and entries with [n]. A name holding a dot, or an empty one,
// is quoted inside brackets so that it cannot be mistaken for other steps.
TEST(JsonPath, NamesMembersPlainlyAndQuotesTheRest) {
    EXPECT_EQ(JsonPath("signals").entry(3).member("connections").entry(1).member("origin").text(),
              "signals[3].connections[1].origin");
    EXPECT_EQ(JsonPath("notes").member("a.b").text(), R"(notes["a.b"])");
    EXPECT_EQ(JsonPath("tags").member("").text(), R"(tags[""])");
}

TEST(FindPlace, GivesTheLineAndColumnWhereEachValueBegins) {
    // Members are placed at their names; columns count characters, so "é" is one.
    const std::string text = "{\"é\": 1,\n  \"list\": [10,\n    {\"deep\": null}],\n"
                             "  \"twice\": 1, \"twice\": 2}";
    // Each path and where its value begins, or nullopt when the path leads nowhere in the text.
    const struct {
        JsonPath path;
        std::optional<TextPlace> place;
    } cases[] = {
        {JsonPath(), TextPlace{1, 1}},
        {JsonPath("é"), TextPlace{1, 2}},
        {JsonPath("list"), TextPlace{2, 3}},
        {JsonPath("list").entry(0), TextPlace{2, 12}},
        {JsonPath("list").entry(1), TextPlace{3, 5}},
        {JsonPath("list").entry(1).member("deep"), TextPlace{3, 6}},
        {JsonPath("twice"), TextPlace{4, 15}},
        {JsonPath("list").entry(2), std::nullopt},
        {JsonPath("absent"), std::nullopt},
        // An entry of an object, or a member of an array, is not there.
        {JsonPath().entry(0), std::nullopt},
        {JsonPath("list").member("0"), std::nullopt},
    };
    // "twice" appears twice, and the place found is the second, at 4:15; the first is at column 3.
    // Entries sit at their first character, so 10 begins at 2:12, just after the "[".
    const JsonPlaces places(text);
    for (const auto &c : cases) {
        EXPECT_EQ(places.at(c.path), c.place) << c.path.text();
        // Reading only along the path must find the same place as reading the whole text.
        EXPECT_EQ(JsonPlaces(text, &c.path).at(c.path), c.place) << "along " << c.path.text();
    }
    // Places read along one path hold its steps, and nothing beside them.
    const JsonPath deep = JsonPath("list").entry(1).member("deep");
    const JsonPlaces along(text, &deep);
    EXPECT_EQ(along.at(JsonPath("list").entry(1)), (TextPlace{3, 5}));
    EXPECT_EQ(along.at(JsonPath()), (TextPlace{1, 1}));
    EXPECT_EQ(along.at(JsonPath("list").entry(0)), std::nullopt);
    EXPECT_EQ(along.at(JsonPath("twice")), std::nullopt);
}

TEST(FindPlace, ValuesBeforeAFaultOfTheJsonAreFound) {
    const std::string text = "{\"list\": [1, {\"deep\": true}, {\"cut\": ";
    const JsonPath deep = JsonPath("list").entry(1).member("deep");
    // The text stops mid-object, yet values before the cut keep their places, and "cut" is found
    // at 1:31 even though its value never comes.
    EXPECT_EQ(JsonPlaces(text).at(deep), (TextPlace{1, 15}));
    EXPECT_EQ(JsonPlaces(text, &deep).at(deep), (TextPlace{1, 15}));
    EXPECT_EQ(JsonPlaces(text).at(JsonPath("list").entry(2).member("cut")), (TextPlace{1, 31}));
}

TEST(FindPlace, CountsCharactersOnLongLinesOfLongLetters) {
    // One line of 700 two-byte letters, then a value on the next line after 300 more: columns
    // count letters, not bytes, however far along the line. A member is placed at the quote that
    // opens its name.
    std::string name;
    for (int i = 0; i < 700; ++i)
        name += "é";
    std::string second;
    for (int i = 0; i < 300; ++i)
        second += "ü";
    const std::string text = "{\"" + name + "\": 1, \"x\": 2,\n\"" + second + "\": [true]}";
    const JsonPlaces places(text);
    // The 700-letter name fills columns 3 to 702 whatever its 1,400 bytes, and the closing quote,
    // ": 1, " and the opening quote of "x" then bring "x" to column 709.
    EXPECT_EQ(places.at(JsonPath("x")), (TextPlace{1, 2 + 700 + 7}));
    // On the second line the quote is column 1 and the 300 letters fill columns 2 to 301, so the
    // closing quote, ": [" puts true at 306.
    EXPECT_EQ(places.at(JsonPath(second).entry(0)), (TextPlace{2, 1 + 300 + 5}));
}

} // namespace
} // namespace zanto
