// The interception prompt, the switchboard and the connection prompt: what each key does, what
// is spoken, which connection is selected first, and where the ring and the names are drawn.
#include "game/story_player.h"
#include "game/switchboard.h"
#include "game/switchboard_ring.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zanto {
namespace {

using ::testing::ElementsAre;
using testing::GameFixture;
using ::testing::IsEmpty;
using testing::KeyPress;
using testing::Picture;
using testing::StoryPlayer;

// One caller per rule of the switchboard's first selection, and Mara, whose only connection
// needs more trust than intercepting her brings.
constexpr const char *SWITCHBOARD_STORY = R"({
  "signals": [
    {"path_id": 1, "user_name": "Amy", "name": "Night desk", "preferred_connection": "Jen",
     "tag_changes": {"trust": 2},
     "connections": [{"name": "Vincent", "sound": "station-call"},
                     {"name": "Jen", "sound": "lighthouse-call"},
                     {"name": "Jen", "sound": "station-call"}]},
    {"path_id": 2, "user_name": "Vincent", "preferred_connection": "Nobody",
     "connections": [{"name": "Amy"}, {"name": "Jen"}]},
    {"path_id": 3, "user_name": "Jen",
     "connections": [{"name": "Lighthouse"}, {"name": ""}, {"name": "Amy"}]},
    {"path_id": 4, "user_name": "Mara", "tag_changes": {"trust": 1},
     "connections": [{"name": "Vincent",
                      "comparisons": [{"origin": "trust", "operation": 1, "target_value": 5}]}]}
  ],
  "initial_tags": {"trust": 0}
})";

// A caller with a single connection.
constexpr const char *ONE_CONNECTION_STORY = R"({
  "signals": [{"path_id": 1, "user_name": "Max", "connections": [{"name": "Jen"}]}],
  "initial_tags": {}
})";

// Each test starts on the field of a new game of SWITCHBOARD_STORY. `game` is declared after
// `play` because members are initialized in declaration order. Binding the reference any earlier
// would call `play.game()` on a fixture not yet constructed.
class Interception : public ::testing::Test {
protected:
    void SetUp() override { play.new_game(); }
    StoryPlayer play{SWITCHBOARD_STORY};
    ZantoGame &game = play.game();
};

// Amy's name clip is spoken between "intercepted-id" and "yes". Mara's case expects nothing there,
// so her prompt goes straight on to "yes". `confirm_index` 0 is YES, the button each prompt opens
// on, as the YesNoPrompt tests pair 0 with "yes".
TEST_F(Interception, NamesTheCallerBetweenInterceptedAndYesWhenTheNameHasAClip) {
    const struct {
        const char *caller;
        std::vector<std::string> clips;
    } cases[] = {
        {"Amy", {"intercepted-id", "amy", "yes"}},
        {"Mara", {"intercepted-id", "yes"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.caller);
        play.tune_to(c.caller);
        EXPECT_EQ(play.clips_after({{SDLK_RETURN}}), c.clips);
        EXPECT_THAT(play.effects(), ElementsAre("bwee"));
        EXPECT_EQ(game.state(), ScreenState::intercept_confirm);
        ASSERT_NE(game.current_signal, nullptr);
        EXPECT_EQ(game.current_signal->user_name, c.caller);
        EXPECT_EQ(game.confirm_index, 0);
        // Escape declines and returns to the field, so the next case tunes from the field again
        // rather than from the prompt.
        play.fixture.press(SDLK_ESCAPE);
    }
}

// Tab puts the selection on NO (index 1), yet Y still accepts. The switchboard then names Jen,
// Amy's preferred connection, first. Trust goes from 0 to 2 by Amy's tag_changes.
TEST_F(Interception, YAcceptsEvenWhileNoIsSelected) {
    play.intercept("Amy");
    EXPECT_THAT(play.clips_after({{SDLK_TAB}}), ElementsAre("no"));
    EXPECT_THAT(play.effects(), ElementsAre("bwomp1"));
    EXPECT_EQ(game.confirm_index, 1);

    EXPECT_THAT(play.clips_after({{SDLK_y}}),
                ElementsAre("switchboardmode", "possible connections", "jen"));
    EXPECT_EQ(game.state(), ScreenState::connections);
    EXPECT_EQ(game.connections.size(), 3u);
    EXPECT_EQ(play.tag("trust"), 2) << "accepting adds the signal's tag changes";
}

// Every way of declining must end on the field with no current signal and trust still 0. Only the
// last clip is checked because the keys speak different clips first; for example, "Enter on NO"
// says "no" before "aethermode".
TEST_F(Interception, DecliningReturnsToTheFieldWithTheStoryUntouched) {
    const struct {
        const char *name;
        std::vector<KeyPress> keys;
    } cases[] = {
        {"Enter on NO", {{SDLK_TAB}, {SDLK_RETURN}}},
        {"Escape", {{SDLK_ESCAPE}}},
        {"N", {{SDLK_n}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        play.intercept("Amy");
        EXPECT_EQ(play.clips_after(c.keys).back(), "aethermode");
        EXPECT_EQ(game.state(), ScreenState::aether);
        EXPECT_EQ(game.current_signal, nullptr);
        EXPECT_EQ(play.tag("trust"), 0);
    }
}

// Intercepting Mara raises trust only to 1, and her single connection's comparison against trust
// is not met at that value. Y therefore finds nothing to offer. No voice clip plays; instead the
// failure cue sounds, the status text is spoken, and the game returns to the field with trust back
// at 0.
TEST_F(Interception, WithoutAnEligibleConnectionReportsItAndTakesTheTagChangesBack) {
    play.intercept("Mara");
    EXPECT_THAT(play.clips_after({{SDLK_y}}), IsEmpty());
    EXPECT_EQ(game.status, "No valid connections are available yet.");
    EXPECT_THAT(play.effects(), ElementsAre(FAILURE_CUE)) << "the player hears that it failed";
    EXPECT_EQ(play.fixture.speech().texts().back(), game.status) << "and what failed";
    EXPECT_EQ(game.state(), ScreenState::aether);
    EXPECT_EQ(game.current_signal, nullptr);
    EXPECT_TRUE(game.connections.empty());
    EXPECT_EQ(play.tag("trust"), 0);
}

TEST_F(Interception, TheSwitchboardOpensOnThePreferredConnection) {
    const struct {
        const char *caller;
        int64_t selected;
    } cases[] = {
        {"Amy", 1},     // two connections carry the preferred name: the first of them
        {"Vincent", 0}, // the preferred name is not on the switchboard
        {"Jen", 1},     // no preference: the connection with an empty name
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.caller);
        // Escape leaves the switchboard for the field, as EscapeTakesTheTagChangesBack shows, so
        // each case intercepts afresh.
        play.open_switchboard(c.caller);
        EXPECT_EQ(game.connection_index, c.selected);
        play.fixture.press(SDLK_ESCAPE);
    }
}

// Every test here starts on Amy's switchboard. Its connections are Vincent, Jen and Jen, the
// selection is on index 1, and trust is 2.
class SwitchboardKeys : public Interception {
protected:
    void SetUp() override {
        Interception::SetUp();
        play.open_switchboard("Amy");
    }
};

// Right, D, Down, S and Tab step forward; Shift+Tab steps forward as well, from 0 to 1. Left, A,
// Up and W step back. Both directions wrap: Tab goes from 2 to 0, and A goes from 0 to 2.
TEST_F(SwitchboardKeys, MovesWrapAroundAndNameEachSelection) {
    const struct {
        KeyPress press;
        int64_t selected;
    } steps[] = {
        {{SDLK_d}, 2},     {{SDLK_TAB}, 0},  {{SDLK_TAB, KMOD_LSHIFT}, 1},
        {{SDLK_LEFT}, 0},  {{SDLK_a}, 2},    {{SDLK_UP}, 1},
        {{SDLK_w}, 0},     {{SDLK_DOWN}, 1}, {{SDLK_s}, 2},
        {{SDLK_RIGHT}, 0},
    };
    ASSERT_EQ(game.connection_index, 1);
    for (const auto &step : steps) {
        SCOPED_TRACE(SDL_GetKeyName(step.press.key));
        // Index 0 is Vincent, while indices 1 and 2 are both named Jen, so either of those speaks
        // "jen".
        const char *name_clip = step.selected == 0 ? "vincent" : "jen";
        EXPECT_THAT(play.clips_after({step.press}), ElementsAre(name_clip));
        EXPECT_THAT(play.effects(), ElementsAre("bwomp1"));
        EXPECT_EQ(game.connection_index, step.selected);
    }
}

// With a single connection, a step in either direction wraps onto the same entry. The index stays
// 0, yet the move cue and the name are played again.
TEST(SwitchboardWithOneConnection, LeftAndRightKeepItAndNameItAgain) {
    StoryPlayer play(ONE_CONNECTION_STORY);
    play.new_game();
    play.open_switchboard("Max");
    for (SDL_Keycode key : {SDLK_LEFT, SDLK_RIGHT}) {
        SCOPED_TRACE(SDL_GetKeyName(key));
        EXPECT_THAT(play.clips_after({{key}}), ElementsAre("jen"));
        EXPECT_THAT(play.effects(), ElementsAre("bwomp1"));
        EXPECT_EQ(play.game().connection_index, 0);
    }
}

// Escape undoes the +2 from intercepting Amy. Opening her switchboard again applies it once more,
// so trust reads 2, not 4.
TEST_F(SwitchboardKeys, EscapeTakesTheTagChangesBackAndInterceptingAgainAppliesThem) {
    ASSERT_EQ(play.tag("trust"), 2);
    EXPECT_THAT(play.clips_after({{SDLK_ESCAPE}}), ElementsAre("aethermode"));
    EXPECT_EQ(game.state(), ScreenState::aether);
    EXPECT_EQ(game.current_signal, nullptr);
    EXPECT_TRUE(game.connections.empty());
    EXPECT_EQ(play.tag("trust"), 0);

    play.open_switchboard("Amy");
    EXPECT_EQ(play.tag("trust"), 2);
}

// The connection prompt speaks the caller, then the selected connection, then the button it opens
// on. Escape goes back to the switchboard so that the second key starts from the same selection.
TEST_F(SwitchboardKeys, EnterAndEAskToConnectTheCallerWithTheSelection) {
    for (SDL_Keycode key : {SDLK_RETURN, SDLK_e}) {
        SCOPED_TRACE(SDL_GetKeyName(key));
        EXPECT_THAT(play.clips_after({{key}}), ElementsAre("confirmconnect", "amy", "jen", "yes"));
        EXPECT_EQ(game.state(), ScreenState::connection_confirm);
        EXPECT_EQ(game.confirm_index, 0);
        play.fixture.press(SDLK_ESCAPE);
    }
}

TEST_F(SwitchboardKeys, GoingBackFromTheConnectionPromptKeepsTheSelectionAndSaysOnlyItsName) {
    // Right moves from 1 to the second Jen at 2. Index 2 differs from where the switchboard opens,
    // so coming back from the prompt can be seen to keep the selection rather than reset it.
    play.fixture.press(SDLK_RIGHT);
    const struct {
        const char *name;
        std::vector<KeyPress> keys;
        std::vector<std::string> clips;
    } cases[] = {
        {"Enter on NO", {{SDLK_DOWN}, {SDLK_RETURN}}, {"no", "jen"}},
        {"Escape", {{SDLK_ESCAPE}}, {"jen"}},
        {"N", {{SDLK_n}}, {"jen"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case enters the prompt again from the switchboard with Enter, since the previous
        // case left it.
        play.fixture.press(SDLK_RETURN);
        ASSERT_EQ(game.state(), ScreenState::connection_confirm);
        // Each key's clip replaces the one before it, so every clip starts.
        EXPECT_EQ(play.clips_after(c.keys), c.clips);
        EXPECT_EQ(game.state(), ScreenState::connections);
        EXPECT_EQ(game.connection_index, 2);
    }
}

// Both yes/no prompts: arrows and Tab swap the buttons, E does nothing.
class YesNoPrompt : public ::testing::TestWithParam<ScreenState> {
protected:
    // For the connection prompt, Y accepts Amy's interception and Enter asks to connect her with
    // the preselected Jen. The final `finish_voice` keeps the prompt's own clips out of what the
    // tests' first key is credited with.
    void SetUp() override {
        play.new_game();
        play.intercept("Amy");
        if (GetParam() == ScreenState::connection_confirm) {
            play.fixture.press(SDLK_y);
            play.fixture.press(SDLK_RETURN);
        }
        ASSERT_EQ(play.game().state(), GetParam());
        play.fixture.finish_voice();
    }
    StoryPlayer play{SWITCHBOARD_STORY};
};

// Each key swaps the buttons, so starting from YES the expected index alternates 1, 0, 1, 0, 1.
// The five keys therefore end on NO, and the screen never changes.
TEST_P(YesNoPrompt, ArrowsAndTabSwapTheButtons) {
    ZantoGame &game = play.game();
    int64_t expected = 0;
    for (SDL_Keycode key : {SDLK_LEFT, SDLK_RIGHT, SDLK_UP, SDLK_DOWN, SDLK_TAB}) {
        SCOPED_TRACE(SDL_GetKeyName(key));
        expected = 1 - expected;
        EXPECT_THAT(play.clips_after({{key}}), ElementsAre(expected == 0 ? "yes" : "no"));
        EXPECT_THAT(play.effects(), ElementsAre("bwomp1"));
        EXPECT_EQ(game.confirm_index, expected);
        EXPECT_EQ(game.state(), GetParam());
    }
}

// E neither speaks, plays a cue, moves the selection off YES nor leaves the prompt.
TEST_P(YesNoPrompt, EDoesNothing) {
    EXPECT_THAT(play.clips_after({{SDLK_e}}), IsEmpty());
    EXPECT_THAT(play.effects(), IsEmpty());
    EXPECT_EQ(play.game().state(), GetParam());
    EXPECT_EQ(play.game().confirm_index, 0);
}

// Naming each instance by `screen_name` lets a failure report which prompt it came from.
INSTANTIATE_TEST_SUITE_P(Prompts, YesNoPrompt,
                         ::testing::Values(ScreenState::intercept_confirm,
                                           ScreenState::connection_confirm),
                         [](const auto &info) { return std::string(screen_name(info.param)); });

// The cases place the ring's centre at (512, 320): 150 pixels from the top and bottom nodes and
// 265 from the side nodes. Node 0 always sits at the top, and later nodes follow clockwise.
TEST(SwitchboardRing, ConnectionsSitClockwiseFromTheTop) {
    const struct {
        size_t count;
        std::vector<Point> nodes;
    } cases[] = {
        {1, {{512, 170}}},
        {2, {{512, 170}, {512, 470}}},
        // sin of the second angle falls just below 0.5, that of the third just above
        {3, {{512, 170}, {741, 394}, {283, 395}}},
        {4, {{512, 170}, {777, 320}, {512, 470}, {247, 320}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.count);
        std::vector<Point> nodes;
        for (size_t k = 0; k < c.count; ++k)
            nodes.push_back(switchboard_node(k, c.count));
        EXPECT_EQ(nodes, c.nodes);
    }
}

// Only red, green and blue are compared; alpha is ignored.
bool same_color(SDL_Color a, SDL_Color b) {
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

// Jen's connections are Lighthouse, an empty name and Amy, with the empty-named one selected at
// index 1. The nodes match the three-connection ring. Idle rings reach 30 pixels and the selected
// ring, in CYAN, reaches 40. Each check takes a ring's last pixel and then the pixel just past it.
TEST(SwitchboardDrawing, ThreeConnectionsAreRingedOnTheirNodesTheSelectedOneLarger) {
    StoryPlayer play(SWITCHBOARD_STORY);
    play.new_game();
    play.open_switchboard("Jen");
    ASSERT_EQ(play.game().connection_index, 1);
    play.game().draw();
    Canvas &canvas = *play.game().canvas;
    const SDL_Color idle{82, 145, 151, 255};
    // Rings are 2 pixels wide inward from their radius: the bottom pixel is at y + radius.
    EXPECT_TRUE(same_color(canvas.pixel(512, 170 - 30), idle));
    EXPECT_TRUE(same_color(canvas.pixel(512, 170 + 30), idle));
    EXPECT_TRUE(same_color(canvas.pixel(741, 394 + 40), CYAN)) << "selected, at y 394";
    EXPECT_FALSE(same_color(canvas.pixel(741, 394 + 41), CYAN));
    EXPECT_TRUE(same_color(canvas.pixel(283, 395 + 30), idle)) << "at y 395";
    EXPECT_FALSE(same_color(canvas.pixel(283, 395 + 31), idle));
}

// Only an absent name becomes "Unknown"; an empty name stays empty.
TEST(ConnectionLabel, UnknownOnlyWhenTheNameIsMissing) {
    const struct {
        std::optional<std::string> name;
        std::string label;
    } cases[] = {{std::nullopt, "Unknown"}, {"", ""}, {"Jen", "Jen"}};
    for (const auto &c : cases) {
        Connection connection;
        connection.name = c.name;
        EXPECT_EQ(connection_label(connection), c.label);
    }
}

// Each row pairs one screen with one caller case. `drawn_as` is the name whose ordinary drawing
// the fallback must look identical to.
struct CallerFallback {
    const char *screen;
    ScreenState drawn;
    std::optional<std::string> user_name; // of the current signal
    bool has_signal;
    std::string drawn_as; // the name the screen shows instead
};

// With a signal, any `user_name` holding a value is described as "an empty name"; this holds for
// the rows below, whose only such value is "".
void PrintTo(const CallerFallback &c, std::ostream *out) {
    *out << c.screen << " with "
         << (!c.has_signal ? "no signal"
             : c.user_name ? "an empty name"
                           : "no name");
}

class CallerFallbacks : public ::testing::TestWithParam<CallerFallback> {
protected:
    // The screen drawn with a current signal whose caller has this name, or with none.
    Picture draw(const std::optional<std::string> &user_name, bool has_signal = true) {
        // The caller is a local, so `current_signal` is reset to nullptr before returning. Without
        // the reset, the game would keep a pointer to a dead object. The single connection named
        // Jen gives the switchboard and connect screens something to show as selected.
        Signal caller;
        caller.user_name = user_name;
        ZantoGame &game = fixture.game();
        game.current_signal = has_signal ? &caller : nullptr;
        game.connections = {Connection{}};
        game.connections[0].name = "Jen";
        game.screen(GetParam().drawn).draw(game, *game.canvas);
        game.current_signal = nullptr;
        return testing::picture(*game.canvas);
    }
    GameFixture fixture;
};

// Matching the placeholder's drawing alone could pass even if no name were drawn at all. The "Zed"
// drawing must therefore differ, which shows the caller's name reaches the picture.
TEST_P(CallerFallbacks, EachScreenHasItsOwnPlaceholder) {
    const CallerFallback &c = GetParam();
    const Picture drawn = draw(c.user_name, c.has_signal);
    EXPECT_TRUE(drawn == draw(c.drawn_as)) << "drawn as \"" << c.drawn_as << '"';
    EXPECT_FALSE(drawn == draw("Zed")) << "the caller's name is drawn at all";
}

// The intercept prompt shows "UNKNOWN CALLER" even for an empty name. The switchboard and connect
// screens fall back to "UNKNOWN" or "Unknown" only when the name is missing or there is no signal;
// an empty name is drawn as empty.
INSTANTIATE_TEST_SUITE_P(
    Screens, CallerFallbacks,
    ::testing::Values(
        CallerFallback{"intercept", ScreenState::intercept_confirm, std::nullopt, true,
                       "UNKNOWN CALLER"},
        CallerFallback{"intercept", ScreenState::intercept_confirm, "", true, "UNKNOWN CALLER"},
        CallerFallback{"intercept", ScreenState::intercept_confirm, "Amy", false, "UNKNOWN CALLER"},
        CallerFallback{"switchboard", ScreenState::connections, std::nullopt, true, "UNKNOWN"},
        CallerFallback{"switchboard", ScreenState::connections, "", true, ""},
        CallerFallback{"switchboard", ScreenState::connections, "Amy", false, "UNKNOWN"},
        CallerFallback{"connect", ScreenState::connection_confirm, std::nullopt, true, "Unknown"},
        CallerFallback{"connect", ScreenState::connection_confirm, "", true, ""},
        CallerFallback{"connect", ScreenState::connection_confirm, "Amy", false, "Unknown"}));

} // namespace
} // namespace zanto
