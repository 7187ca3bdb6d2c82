// What a player who cannot see the screen hears at the moments that used to be silent: the
// keys that say again and tell where the player is, the prompt's title, the blocked screen,
// and the question NEW GAME asks before it replaces a story saved midway.
#include "game/menu.h"
#include "game/new_game_confirm.h"
#include "game/story_player.h"
#include "support/state_edit.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zanto {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::StoryPlayer;

// Amy's call has a title and a connection with a sound. Vincent's only connection, Amy, has no
// sound, which is what the missing-stream test relies on.
constexpr const char *TWO_CALLERS = R"({
  "signals": [
    {"path_id": 1, "user_name": "Amy", "name": "Night desk",
     "connections": [{"name": "Jen", "sound": "station-call"}]},
    {"path_id": 2, "user_name": "Vincent", "connections": [{"name": "Amy"}]}
  ],
  "initial_tags": {}
})";

class Heard : public ::testing::Test {
protected:
    void SetUp() override { play.new_game(); }

    // The count taken before the press means only what this key caused is returned. This relies on
    // the speech history only ever growing.
    std::vector<std::string> texts_after(SDL_Keycode key) {
        const size_t before = play.fixture.speech().texts().size();
        play.fixture.press(key);
        const std::vector<std::string> texts = play.fixture.speech().texts();
        return {texts.begin() + static_cast<std::ptrdiff_t>(before), texts.end()};
    }

    StoryPlayer play{TWO_CALLERS};
    // This binds after play, because members are built in declaration order. Moving it above play
    // would bind to an unbuilt StoryPlayer.
    ZantoGame &game = play.game();
};

TEST_F(Heard, SayAgainRepeatsTheLastClipsOrText) {
    play.tune_to("Amy");
    EXPECT_THAT(play.clips_after({{SAY_AGAIN_KEY}}), ElementsAre("amy"));
    // F2 answers with spoken text, not clips, so say-again then repeats that text.
    play.fixture.press(SDLK_F2);
    EXPECT_THAT(texts_after(SAY_AGAIN_KEY), ElementsAre("Accessibility audio off"));
}

TEST_F(Heard, WhereAmIDescribesTheFieldNearestFirst) {
    play.tune_to("Amy");
    const std::vector<std::string> said = texts_after(WHERE_AM_I_KEY);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_THAT(said[0], HasSubstr("Aether, act 1. 2 signals active. Amy, here, within reach: "
                                   "Enter intercepts. Vincent, "));
    // The where-am-I speech is exactly the game's own description of the current screen.
    EXPECT_EQ(said[0], game.describe());
}

TEST_F(Heard, EveryScreenDescribesItselfInASentence) {
    play.intercept("Amy");
    EXPECT_THAT(game.describe(), HasSubstr("Intercept the transmission from Amy, Night desk? "
                                           "YES selected."));
    play.fixture.press(SDLK_y);
    EXPECT_EQ(game.describe(), "Switchboard for Amy. Jen selected, 1 of 1.");
}

TEST_F(Heard, TheInterceptionPromptReadsTheCallsTitleAfterTheClips) {
    play.tune_to("Amy");
    play.fixture.press(SDLK_RETURN);
    // The title is held back while the clips play and is spoken only once the voice finishes.
    EXPECT_EQ(game.pending_screen_reader_announcement, "Night desk");
    play.fixture.finish_voice();
    EXPECT_EQ(play.fixture.speech().texts().back(), "Night desk");
}

TEST_F(Heard, AMissingStreamIsAFailureThatIsSpoken) {
    play.open_switchboard("Vincent");
    // Clearing the history leaves only the effects caused by the following keys.
    play.fixture.mixer().clear_history();
    play.fixture.press(SDLK_RETURN);
    play.fixture.press(SDLK_y);
    EXPECT_THAT(play.effects(), ::testing::Contains(FAILURE_CUE));
    EXPECT_THAT(play.fixture.speech().texts(), ::testing::Contains(HasSubstr("Audio unavailable")));
}

// NEW GAME over a save: a story saved midway is only replaced after a yes, and NO is selected
// first; a finished story's save is replaced without a question.
TEST(NewGameQuestion, GuardsAStorySavedMidwayOnly) {
    StoryPlayer play(TWO_CALLERS);
    ZantoGame &game = play.game();
    play.new_game();
    play.fixture.press(SDLK_ESCAPE);
    ASSERT_EQ(game.state(), ScreenState::menu);
    EXPECT_EQ(std::string(menu_options(game)[static_cast<size_t>(game.menu_index)]), "CONTINUE")
        << "the menu opens on the saved story";
    // Up from CONTINUE reaches NEW GAME. The spoken question ends with NO because NO is selected
    // first.
    play.fixture.press(SDLK_UP);
    play.fixture.press(SDLK_RETURN);
    ASSERT_EQ(game.state(), ScreenState::new_game_confirm);
    EXPECT_THAT(play.fixture.speech().texts().back(),
                HasSubstr(std::string(NEW_GAME_QUESTION) + " " + NEW_GAME_WARNING + " NO"));
    const std::string saved = play.save_text();
    // The saved text is compared whole, so Enter on NO must leave the save untouched.
    play.fixture.press(SDLK_RETURN);
    EXPECT_EQ(game.state(), ScreenState::menu) << "Enter on NO keeps the story";
    EXPECT_EQ(play.save_text(), saved);

    play.fixture.press(SDLK_UP);
    play.fixture.press(SDLK_RETURN);
    // Y answers yes at once, without moving the selection first.
    play.fixture.press(SDLK_y);
    EXPECT_EQ(game.state(), ScreenState::aether);

    // Marking the story over and saving it turns the save into a finished one, so the menu then
    // opens on NEW GAME and starts without asking.
    edit_state(game.engine)->game_over = true;
    game.save();
    play.fixture.press(SDLK_ESCAPE);
    EXPECT_EQ(game.menu_index, 0) << "a finished story opens on NEW GAME";
    play.fixture.press(SDLK_RETURN);
    EXPECT_EQ(game.state(), ScreenState::aether) << "and needs no question";
}

TEST(BlockedAndStatus, TheBlockedScreenSaysWhyWhenItOpens) {
    StoryPlayer play(TWO_CALLERS);
    ZantoGame &game = play.game();
    game.go_to(ScreenState::blocked);
    // The reason is checked after make_screen_changes applies the switch that go_to requested.
    game.make_screen_changes();
    EXPECT_THAT(play.fixture.speech().texts().back(), HasSubstr("No valid connection."));
}

} // namespace
} // namespace zanto
