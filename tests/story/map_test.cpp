// zanto-story graph: the story map as DOT and as an HTML page, one act or one signal's
// neighbourhood at a time, with what opens each route and the check's marks.
#include "story/tool_run.h"
#include "story_map.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zanto {
namespace {

using story_tool::quoted;
using story_tool::run_tool;
using ::testing::HasSubstr;
using ::testing::Not;

// Mara's Harbour opens Tom; Tom's Home queues the Storm hijack, whose one connection is never
// eligible; Ghost waits for a bit nobody sets.
const char *const MAP_STORY = R"({"signals": [
    {"path_id": 1, "user_name": "Mara",
     "connections": [{"name": "Harbour", "mask": 1, "required_mask": 0,
                      "comparisons": [{"origin": "trust", "operation": 1, "target_value": 0}]}]},
    {"path_id": 2, "user_name": "Tom", "asa_mask": 1,
     "connections": [{"name": "Home", "mask": 2}]},
    {"path_id": 5, "hijack": true, "user_name": "Storm", "asa_mask": 2,
     "connections": [{"name": "Nobody",
                      "comparisons": [{"origin": "fear", "operation": 1, "target_tag": "trust"},
                                      {"origin": "fear", "operation": 7}]}]},
    {"path_id": 3, "user_name": "Ghost", "asa_mask": 64}],
  "initial_tags": {"trust": 0, "fear": 0}, "act_tags": [128]})";

// Each test builds its own fixture, so each gets a fresh temporary folder that holds MAP_STORY as
// game_data.json, and the tool is pointed at that folder.
struct MapFixture {
    testing::TempDir story;
    MapFixture() { story.write("game_data.json", MAP_STORY); }

    story_tool::ToolRun graph(const std::string &options) const {
        // The options go before the quoted folder. With the empty options of the default view the
        // command reads "graph  <folder>", with two spaces.
        return run_tool("graph " + options + " " + quoted(story.path()));
    }
};

// DOT nodes are numbered in the order the story lists its signals, not by path id: Mara (1) is s0,
// Tom (2) s1, Storm (5) s2 and Ghost (3) s3. Each "needs mask bit" is the asa_mask's bit index:
// Tom's 1 is bit 0, Storm's 2 is bit 1 and Ghost's 64 is bit 6.
TEST(StoryMap, EdgesSayWhatOpensThemAndTheCheckMarksTheMap) {
    const MapFixture fixture;
    const story_tool::ToolRun run = fixture.graph("");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("s0 -> s1 [label=\"Harbour\\nif trust is at least 0\"];"));
    EXPECT_THAT(run.out, HasSubstr("s1 [label=\"Tom (2)\\nneeds mask bit 0\"];"));
    // Storm's only connection has a rule with operation 7. RulesAndMaskBitsInWords shows that
    // operation reads as "never", so the check marks the hijack as blocked.
    EXPECT_THAT(run.out, HasSubstr("s2 [label=\"Storm (5)\\nneeds mask bit 1\\nBLOCKED: lists "
                                   "connections but none is eligible\", shape=octagon"));
    EXPECT_THAT(run.out, HasSubstr("s3 [label=\"Ghost (3)\\nneeds mask bit 6\\nnever on the "
                                   "field\", style=\"dashed\""));
    // This capitalised label is separate from Ghost's own lowercase "never on the field" line, so
    // both have to appear.
    EXPECT_THAT(run.out, HasSubstr("label=\"Never on the field\""));
}

// Indentation tells the node kinds apart. Four spaces mark a node drawn inside an act of the view,
// and two spaces mark a node that is only named at the end of a route.
TEST(StoryMap, AViewShowsOneActOrOneSignalsNeighbourhood) {
    const MapFixture fixture;
    struct Case {
        const char *options;
        std::vector<const char *> shown;   // drawn in an act of the view
        std::vector<const char *> outside; // named only, where a route of the view leads
        std::vector<const char *> hidden;  // not drawn at all
    };
    // Ghost has no route in or out, so no view except its own reaches it. From Mara one step
    // reaches Tom, and Tom's Home route leads on to Storm, so Storm is named outside. A depth of 2
    // draws Storm instead.
    const std::vector<Case> cases{
        {"--act 1", {"s0", "s1", "s2"}, {}, {"s3"}},
        {"--around 1", {"s0", "s1"}, {"s2"}, {"s3"}},
        {"--around 2", {"s0", "s1", "s2"}, {}, {"s3"}},
        {"--around 1 --depth 2", {"s0", "s1", "s2"}, {}, {"s3"}},
        {"--around 3", {"s3"}, {}, {"s0", "s1", "s2"}},
    };
    for (const Case &c : cases) {
        const story_tool::ToolRun run = fixture.graph(c.options);
        ASSERT_EQ(run.status, 0) << c.options << ": " << run.err;
        // Converting each name to std::string lets it be joined to the literal prefix.
        for (const std::string node : c.shown)
            EXPECT_THAT(run.out, HasSubstr("\n    " + node + " [label=")) << c.options;
        for (const std::string node : c.outside)
            EXPECT_THAT(run.out, HasSubstr("\n  " + node + " [label=")) << c.options;
        // This pattern has no leading spaces, so a hidden node must be missing at either
        // indentation.
        for (const std::string node : c.hidden)
            EXPECT_THAT(run.out, Not(HasSubstr(node + " ["))) << c.options;
    }
}

TEST(StoryMap, TheHtmlPageIsSelfContainedAndSaysEachSignalsWays) {
    const MapFixture fixture;
    const story_tool::ToolRun run = fixture.graph("--html");
    ASSERT_EQ(run.status, 0) << run.err;
    // The HTML nodes are numbered n0, n1, ... in the same order as the DOT nodes, so Tom is n1.
    EXPECT_TRUE(run.out.starts_with("<!DOCTYPE html>\n")) << run.out.substr(0, 40);
    EXPECT_TRUE(run.out.ends_with("</html>\n"));
    EXPECT_THAT(run.out,
                HasSubstr("id=\"n1\" tabindex=\"0\" role=\"button\" aria-label=\"Tom (2). Needs "
                          "mask bit 0. In: from Mara (1) by Harbour, if trust is at least 0. Out: "
                          "Home to Storm (5).\""));
    EXPECT_THAT(run.out, HasSubstr("class=\"node blocked hijack\" id=\"n2\""));
    EXPECT_THAT(run.out, HasSubstr("class=\"node never\" id=\"n3\""));
    EXPECT_THAT(run.out, HasSubstr("aria-live=\"polite\""));
    EXPECT_THAT(run.out, HasSubstr("addEventListener('focus'"));
    // Nothing is fetched: the one address is the SVG namespace's name.
    size_t addresses = 0;
    // Each search starts one character past the last hit, so every "http" in the page is counted
    // once.
    for (size_t at = run.out.find("http"); at != std::string::npos;
         at = run.out.find("http", at + 1))
        ++addresses;
    EXPECT_EQ(addresses, 1u);
    EXPECT_THAT(run.out, Not(HasSubstr(" src=")));
}

// Operations read as 0 "is", 1 "at least", 2 "more than", 3 "at most", 4 "less than" and 5 "is
// not". A target_tag is used in place of the number. Items are joined by commas, with "and" before
// the last one. A mask of 9 is 1|8, which gives bits 0 and 3. INT64_MIN has only the top bit set,
// which is bit 63.
TEST(StoryMap, RulesAndMaskBitsInWords) {
    const auto rule = [](const char *origin, int64_t operation, const char *tag, int64_t value) {
        return Comparison{origin, operation, tag, value, nullptr};
    };
    struct Case {
        std::vector<Comparison> rules;
        int64_t mask;
        const char *words;
    };
    const std::vector<Case> cases{
        {{}, 0, ""},
        {{rule("", 3, "", 1)}, 0, ""}, // a rule without an origin always passes
        {{rule("trust", 0, "", -2)}, 0, "trust is -2"},
        {{rule("trust", 2, "fear", 0), rule("fear", 4, "", 3)},
         0,
         "trust is more than fear and fear is less than 3"},
        {{rule("a", 3, "", 1), rule("b", 5, "", 2)},
         9,
         "a is at most 1, b is not 2 and mask bits 0 and 3"},
        {{rule("luck", 7, "", 1)}, 0, "never (operation 7 of luck)"},
        {{}, 1 | 4 | 64, "mask bits 0, 2 and 6"},
        {{}, INT64_MIN, "mask bit 63"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(story::condition_words(c.rules, c.mask), c.words) << c.words;
}

// Malformed options, including an act of 0, a missing or non-numeric value, a depth of 0 or 65,
// and an unknown flag, end with status 2 and the usage text.
TEST(StoryMap, WrongViewsAreRefused) {
    const MapFixture fixture;
    for (const char *options : {"--act 0", "--act", "--around", "--around x", "--depth 0",
                                "--depth 65", "--act 1 --bogus"}) {
        const story_tool::ToolRun run = fixture.graph(options);
        EXPECT_EQ(run.status, 2) << options;
        EXPECT_THAT(run.err, HasSubstr("zanto-story graph [--no-overlay]")) << options;
    }
    // A well-formed view of a path id that no signal has fails with status 1 instead.
    const story_tool::ToolRun nowhere = fixture.graph("--around 99");
    EXPECT_EQ(nowhere.status, 1);
    EXPECT_THAT(nowhere.err, HasSubstr("no signal has the path id 99"));
}

} // namespace
} // namespace zanto
