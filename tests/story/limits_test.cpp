// The checker on stories too large to check: generated stories whose states explode stop at a
// limit with a message that says how to raise it, are warned about before the search starts,
// and end with one line when memory runs out.
#include "story_forecast.h"
#include "support/temp_dir.h"
#include "tool_run.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zanto {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testing::TempDir;
using namespace story_tool;

constexpr int STOPPED = 4;
constexpr int OUT_OF_MEMORY = 5;

// Writes a story with tools/story/generate_story.py into a folder of its own.
class GeneratedStory {
public:
    explicit GeneratedStory(const std::string &arguments) {
        const std::string command =
            "python3 " + quoted(ZANTO_STORY_GENERATOR) + " " + arguments + " " + quoted(dir());
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
    }
    std::filesystem::path dir() const { return folder_.path() / "data"; }

private:
    TempDir folder_;
};

// Twenty callers on the field in turn, each with three connections that set a tag of its own:
// four kilobytes of story, tens of millions of states.
std::string exploding() {
    return "exploding --callers 20 --connections 3";
}

// The shipped story's signals and hijacks, 417 times over: ten thousand signals.
std::string ten_thousand_signals() {
    return "copies --copies 417 " + quoted(SHIPPED.string());
}

size_t lines_in(const std::string &text) {
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

TEST(Limits, ATimeLimitStopsTheSearchWithHowToRaiseIt) {
    for (const std::string &story : {exploding(), ten_thousand_signals()}) {
        const GeneratedStory generated(story);
        const ToolRun text = run_tool("check --max-seconds 1 " + quoted(generated.dir()));
        EXPECT_EQ(text.status, STOPPED) << story;
        EXPECT_THAT(text.out, HasSubstr("INCOMPLETE: --max-seconds 1 stopped the search"));
        EXPECT_THAT(text.out, HasSubstr("Raise the limit with --max-seconds N"));
        EXPECT_THAT(text.out, Not(HasSubstr("Clean")));

        const ToolRun json = run_tool("check --json --max-seconds 1 " + quoted(generated.dir()));
        ASSERT_EQ(json.answers().size(), 1u) << json.out;
        const Json report = json.answers()[0];
        EXPECT_EQ(json.status, STOPPED);
        EXPECT_EQ(report["complete"], false);
        EXPECT_EQ(report["stopped"], Json::parse(R"({"limit": "--max-seconds", "value": 1})"));
    }
}

TEST(Limits, TheStateLimitIsReportedWithItsValue) {
    const ToolRun run = run_tool("check --json --max-states 1000 " + quoted(SHIPPED));
    ASSERT_EQ(run.answers().size(), 1u) << run.out;
    const Json report = run.answers()[0];
    EXPECT_EQ(run.status, STOPPED);
    EXPECT_EQ(report["states"], 1000);
    EXPECT_EQ(report["stopped"], Json::parse(R"({"limit": "--max-states", "value": 1000})"));

    const ToolRun whole = run_tool("check --json " + quoted(FIXTURES / "story_tool" / "data"));
    EXPECT_EQ(whole.answers().at(0).count("stopped"), 0u) << "a whole search names no limit";
}

TEST(Limits, StoriesWhoseSizePredictsAnExplosionAreWarnedAbout) {
    struct Case {
        std::string story;
        std::vector<std::string> warnings;
    };
    const std::vector<Case> cases = {
        {exploding(), {"20 tags can take about 2^40 combinations of values"}},
        {ten_thousand_signals(), {"8340 signals can be on the field", "10 tags can take"}},
        {"copies --copies 1 " + quoted(SHIPPED.string()), {}},
    };
    for (const Case &test : cases) {
        const GeneratedStory generated(test.story);
        const ToolRun run = run_tool("check --json --max-states 1 " + quoted(generated.dir()));
        EXPECT_EQ(lines_in(run.err), test.warnings.size()) << test.story << "\n" << run.err;
        for (const std::string &warning : test.warnings)
            EXPECT_THAT(run.err, HasSubstr("zanto-story: warning: " + warning)) << test.story;
        EXPECT_EQ(run.answers().size(), 1u) << "the report is still one JSON object";
    }
}

TEST(Limits, RunningOutOfMemoryEndsWithOneLine) {
    if (ZANTO_SANITIZED)
        GTEST_SKIP() << "the sanitizers reserve more address space than the cap allows";
    const GeneratedStory generated(exploding());
    struct Case {
        std::string command;
        std::string advice;
    };
    // The map explores as the check does, to the check's default limit.
    for (const auto &[command, advice] :
         {Case{"check --max-states 0 ", "check again with a lower --max-states"},
          Case{"graph ", ""}}) {
        // 200 MB of address space: the program, its threads and about a million states.
        const ToolRun run =
            run_tool(command + quoted(generated.dir()), "", "prlimit --as=200000000");
        EXPECT_EQ(run.status, OUT_OF_MEMORY) << command << run.err;
        EXPECT_EQ(run.out, "") << command;
        std::istringstream lines(run.err);
        std::string last;
        for (std::string line; std::getline(lines, line);)
            last = line;
        EXPECT_THAT(last, HasSubstr("zanto-story: ran out of memory after ")) << command;
        EXPECT_THAT(last, HasSubstr(advice)) << command;
        EXPECT_THAT(run.err, Not(HasSubstr("terminate"))) << command;
    }
}

struct SpreadCase {
    std::string name;
    std::string signals;
    double tag_bits;
};

TEST(Forecast, CountsTheValuesATagCanTakeAsARangeOrAProductWhicheverIsSmaller) {
    const std::vector<SpreadCase> cases = {
        {"one caller, three values or none",
         R"([{"path_id": 1, "connections": [{"tag_changes": {"a": 1}},
             {"tag_changes": {"a": 2}}, {"tag_changes": {"a": 5}}]}])",
         2},
        {"two callers adding 1 or nothing: 0, 1 or 2, not four",
         R"([{"path_id": 1, "connections": [{"tag_changes": {"a": 1}}]},
             {"path_id": 2, "connections": [{"tag_changes": {"a": 1}}]}])",
         std::log2(3.0)},
        {"the caller's own change goes with each connection's",
         R"([{"path_id": 1, "tag_changes": {"a": 1}, "connections": [{}, {"tag_changes": {"b": 1}}]}])",
         2},
        {"a change of 0 changes nothing",
         R"([{"path_id": 1, "connections": [{"tag_changes": {"a": 0}}]}])", 0},
    };
    for (const SpreadCase &test : cases) {
        TempDir story;
        const auto file = story.write("game_data.json",
                                      R"({"initial_tags": {}, "signals": )" + test.signals + "}");
        const story::Forecast forecast = story::forecast(load_game_data(file, false));
        EXPECT_NEAR(forecast.tag_bits, test.tag_bits, 1e-9) << test.name;
    }
}

} // namespace
} // namespace zanto
