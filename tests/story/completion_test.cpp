// Tab completion of the author's terminal player: command words, then the active signals'
// path ids after "intercept" and the open switchboard's indexes after "connect".
#include "story_completion.h"
#include "support/story_fixture.h"

#include <gtest/gtest.h>

namespace zanto {
namespace {

using Words = std::vector<std::string>;

// Signals 1, 12 and 2 are on offer; Mara's switchboard has two connections.
const char *const COMPLETION_STORY = R"({"signals": [
    {"path_id": 1, "user_name": "Mara",
     "connections": [{"name": "Harbour"}, {"name": "Lighthouse"}]},
    {"path_id": 12, "user_name": "Tom", "connections": [{"name": "Home"}]},
    {"path_id": 2, "user_name": "Ada", "connections": [{"name": "Home"}]}],
  "initial_tags": {}, "act_tags": [1]})";

TEST(PlayerCompletion, OffersWhatTheWordCanBeWhereItIsTyped) {
    const GameData data = testing::story_from_json(COMPLETION_STORY);
    story::StoryPlayer player(data);
    struct Case {
        const char *before;
        const char *word;
        Words offered;
    };
    const std::vector<Case> before_intercepting{
        {"", "", story::command_words()},
        {"  ", "s", {"state", "save"}},
        {"", "h", {"hijack", "help"}},
        {"", "x", {}},
        {"intercept ", "", {"1", "12", "2"}},
        {"intercept  ", "1", {"1", "12"}},
        {"connect ", "", {}}, // no switchboard is open
        {"state ", "", {}},
    };
    for (const Case &c : before_intercepting)
        EXPECT_EQ(story::completions(player, c.before, c.word), c.offered)
            << "'" << c.before << "' + '" << c.word << "'";
    ASSERT_TRUE(player.run("intercept 1").ok);
    EXPECT_EQ(story::completions(player, "connect ", ""), (Words{"0", "1"}));
    EXPECT_EQ(story::completions(player, "connect ", "1"), (Words{"1"}));
}

TEST(PlayerCompletion, CommandWordsAreThoseHelpLists) {
    EXPECT_EQ(story::command_words(), (Words{"state", "intercept", "cancel", "hijack", "connect",
                                             "reset", "save", "load", "help", "quit"}));
}

} // namespace
} // namespace zanto
