/*
 * Drives the whole game through a test fixture that presses keys, runs frames, moves a fake clock
 * and records what the mixer and speech output were asked to play or say. The tests cover
 * start-up, event handling and the run loop, the timed status line, F1 help from every screen,
 * pending screen reader announcements, the main menu, saving and drawing. Voice clips queue on one
 * channel, so most tests call `fixture.mixer().finish(AccessAudio::VOICE_CHANNEL)` before a frame
 * to let the next clip or announcement go out.
 */
#include "canvas/canvas.h"
#include "game/help.h"
#include "game/menu.h"
#include "support/game_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zanto {
namespace {

using ::testing::ElementsAre;
using testing::GameFixture;

// The opening voice clip plays during construction, and the next one queued behind it ("newgame")
// starts only on the first frame after the voice channel reports that it has finished.
TEST(StartUp, OpensOnTheMenuNamingItAndItsFirstOption) {
    GameFixture fixture;
    ZantoGame &game = fixture.game();
    EXPECT_EQ(game.state(), ScreenState::menu);
    EXPECT_EQ(game.player.x, 512.0);
    EXPECT_EQ(game.player.y, 288.0);
    EXPECT_EQ(game.beacon->channel(), 1);
    EXPECT_FALSE(game.engine.state().active.empty()) << "the first refresh already ran";
    EXPECT_THAT(fixture.voice(), ElementsAre("mainmenu"));
    fixture.frame();
    EXPECT_THAT(fixture.voice(), ElementsAre("mainmenu")) << "the next clip waits";
    fixture.mixer().finish(AccessAudio::VOICE_CHANNEL);
    fixture.frame();
    EXPECT_THAT(fixture.voice(), ElementsAre("mainmenu", "newgame"));
}

// Passing false builds the fixture without an audio output, so the beacon has no channel. Keys
// still work, and Down moves the menu to index 1, but neither the F2 toggle nor drawing reaches
// the mixer.
TEST(StartUp, WithoutAudioOutputEverythingStaysSilent) {
    GameFixture fixture(false);
    ZantoGame &game = fixture.game();
    EXPECT_EQ(game.beacon->channel(), std::nullopt);
    fixture.press(SDLK_DOWN);
    fixture.press(SDLK_F2);
    fixture.frame();
    game.draw();
    EXPECT_TRUE(fixture.mixer().calls().empty());
    EXPECT_EQ(game.menu_index, 1);
}

// A close request handled directly clears `running` without needing the run loop.
TEST(EventDispatch, CloseRequestEndsTheLoop) {
    GameFixture fixture;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    fixture.game().handle_event(quit);
    EXPECT_FALSE(fixture.game().running);
}

// The quit event is queued before the Down key, yet `run` still handles Down. The loop therefore
// drains every event of the frame before it checks `running`.
TEST(FrameLoop, CloseRequestEndsRunAfterTheRestOfThatFrame) {
    GameFixture fixture;
    ZantoGame &game = fixture.game();
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    SDL_Event down{};
    down.type = SDL_KEYDOWN;
    down.key.keysym.sym = SDLK_DOWN;
    SDL_PushEvent(&down);
    game.run();
    EXPECT_FALSE(game.running);
    EXPECT_EQ(game.menu_index, 1) << "events after the close request are still handled";
}

// Escape on the main menu stops `run` after the frame it arrives in.
TEST(FrameLoop, EscapeOnTheMenuEndsRun) {
    GameFixture fixture;
    SDL_Event escape{};
    escape.type = SDL_KEYDOWN;
    escape.key.keysym.sym = SDLK_ESCAPE;
    SDL_PushEvent(&escape);
    fixture.game().run();
    EXPECT_FALSE(fixture.game().running);
}

// The true argument marks a key repeat, which is ignored. The other event types carry SDLK_ESCAPE
// in their key field, and none of them quits, so only key-down events are read for keys.
TEST(EventDispatch, RepeatsReleasesAndMouseInputChangeNothing) {
    GameFixture fixture;
    ZantoGame &game = fixture.game();
    fixture.press(SDLK_DOWN);
    fixture.press(SDLK_DOWN, true);
    fixture.press(SDLK_DOWN, true);
    EXPECT_EQ(game.menu_index, 1) << "holding Down moves once";
    for (Uint32 type : {SDL_KEYUP, SDL_MOUSEBUTTONDOWN, SDL_MOUSEMOTION, SDL_TEXTINPUT}) {
        SDL_Event event{};
        event.type = type;
        event.key.keysym.sym = SDLK_ESCAPE;
        game.handle_event(event);
    }
    EXPECT_TRUE(game.running);
    EXPECT_EQ(game.menu_index, 1);
}

// The status line lasts 3000 ms from the latest F2. The second press replaces the text and moves
// `status_until` to that press plus 3000. The text is still shown when the clock is exactly on
// that value and is cleared one millisecond later.
TEST(StatusMessage, SecondF2ReplacesTheFirstAndRestartsTheTime) {
    GameFixture fixture;
    ZantoGame &game = fixture.game();
    fixture.press(SDLK_F2);
    EXPECT_EQ(game.status, "Accessibility audio off");
    EXPECT_FALSE(game.access->enabled());
    fixture.advance(1000);
    fixture.press(SDLK_F2);
    EXPECT_EQ(game.status, "Accessibility audio on");
    const uint64_t second_press = fixture.now();
    EXPECT_EQ(game.status_until, second_press + 3000);
    fixture.advance(3000);
    game.update(0.016);
    EXPECT_EQ(game.status, "Accessibility audio on") << "shown through the last tick";
    fixture.advance(1);
    game.update(0.016);
    EXPECT_EQ(game.status, "");
}

// F11 is handled before any screen gets the key, so it also works on the blocked screen and leaves
// the state unchanged.
TEST(GlobalKeys, F11TogglesFullScreenInAnyState) {
    GameFixture fixture;
    fixture.game().show(ScreenState::blocked);
    fixture.press(SDLK_F11);
    EXPECT_TRUE(fixture.game().canvas->fullscreen());
    fixture.press(SDLK_F11);
    EXPECT_FALSE(fixture.game().canvas->fullscreen());
    EXPECT_EQ(fixture.game().state(), ScreenState::blocked);
}

// `help_clip` is the voice clip heard when help opens from `from`, and `mode_clip` is the clip
// heard on returning to `from`.
struct HelpCase {
    ScreenState from;
    const char *help_clip;
    const char *mode_clip; // nullptr: returns without a clip
};

void PrintTo(const HelpCase &c, std::ostream *out) {
    *out << c.from;
}

class HelpFromEveryState : public ::testing::TestWithParam<HelpCase> {};

// The history is cleared so that only clips from F1 onward are counted. The help screen remembers
// the screen beneath it and sets the pending announcement to the help text, and closing help
// clears it again.
TEST_P(HelpFromEveryState, F1OpensHelpAndF1ReturnsToTheSameState) {
    GameFixture fixture;
    ZantoGame &game = fixture.game();
    game.show(GetParam().from);
    fixture.mixer().clear_history();
    fixture.press(SDLK_F1);
    EXPECT_EQ(game.state(), ScreenState::help);
    EXPECT_EQ(game.screen_beneath(), GetParam().from);
    EXPECT_EQ(game.pending_screen_reader_announcement, help_speech(KeyBindings::defaults()));
    EXPECT_THAT(fixture.voice(), ElementsAre(GetParam().help_clip));
    fixture.press(SDLK_F1);
    EXPECT_EQ(game.state(), GetParam().from);
    EXPECT_EQ(game.pending_screen_reader_announcement, "");
    if (GetParam().mode_clip != nullptr)
        EXPECT_THAT(fixture.voice(), ElementsAre(GetParam().help_clip, GetParam().mode_clip));
    else
        EXPECT_THAT(fixture.voice(), ElementsAre(GetParam().help_clip));
    game.draw(); // every state has a drawing entry
}

// Each row's test name is the screen's name as given by `screen_name`.
INSTANTIATE_TEST_SUITE_P(
    States, HelpFromEveryState,
    ::testing::Values(HelpCase{ScreenState::menu, "help-controls", "mainmenu"},
                      HelpCase{ScreenState::aether, "aetherhelp", "aethermode"},
                      HelpCase{ScreenState::intercept_confirm, "help-controls", nullptr},
                      HelpCase{ScreenState::connections, "switchboardhelp", "switchboardmode"},
                      HelpCase{ScreenState::connection_confirm, "switchboardhelp", nullptr},
                      HelpCase{ScreenState::playback, "playbackhelp", "playbackcontrols"},
                      HelpCase{ScreenState::notes, "help-controls", nullptr},
                      HelpCase{ScreenState::achievements, "help-controls", nullptr},
                      HelpCase{ScreenState::credits, "help-controls", nullptr},
                      HelpCase{ScreenState::blocked, "help-controls", nullptr}),
    [](const auto &info) { return std::string(screen_name(info.param.from)); });

// The help text is not spoken while the help clip plays. It is spoken on the first frame after the
// voice channel finishes, and a further frame does not repeat it.
TEST(PendingAnnouncement, WaitsForTheVoiceThenSpeaksOnce) {
    GameFixture fixture;
    fixture.press(SDLK_F1);
    fixture.frame();
    EXPECT_TRUE(fixture.speech().spoken.empty()) << "the help clip is still playing";
    fixture.mixer().finish(AccessAudio::VOICE_CHANNEL);
    fixture.frame();
    EXPECT_EQ(fixture.speech().texts(),
              std::vector<std::string>{help_speech(KeyBindings::defaults())});
    fixture.frame();
    EXPECT_EQ(fixture.speech().spoken.size(), 1u);
}

// Escape closes help before the clip ends, which drops the pending text, so nothing is spoken even
// after the clip finishes.
TEST(PendingAnnouncement, ClosingHelpBeforeTheClipEndsDropsIt) {
    GameFixture fixture;
    fixture.press(SDLK_F1);
    fixture.frame();
    fixture.press(SDLK_ESCAPE);
    fixture.mixer().finish(AccessAudio::VOICE_CHANNEL);
    fixture.frame();
    fixture.frame();
    EXPECT_TRUE(fixture.speech().spoken.empty());
}

// R speaks the help text straight away but keeps it pending, so it is spoken a second time once
// the clip ends.
TEST(PendingAnnouncement, RSpeaksAtOnceAndLeavesThePendingText) {
    GameFixture fixture;
    fixture.press(SDLK_F1);
    fixture.press(SDLK_r);
    EXPECT_EQ(fixture.speech().texts(),
              std::vector<std::string>{help_speech(KeyBindings::defaults())});
    fixture.mixer().finish(AccessAudio::VOICE_CHANNEL);
    fixture.frame();
    EXPECT_EQ(fixture.speech().texts(),
              (std::vector<std::string>{help_speech(KeyBindings::defaults()),
                                        help_speech(KeyBindings::defaults())}));
}

// With accessibility audio off, no clip is played, so the status text is spoken and the pending
// help text follows on the next frame without waiting.
TEST(PendingAnnouncement, WithAccessibilityAudioOffSpeaksOnTheNextUpdate) {
    GameFixture fixture;
    fixture.press(SDLK_F2);
    fixture.press(SDLK_F1);
    fixture.frame();
    EXPECT_EQ(fixture.speech().texts(),
              (std::vector<std::string>{"Accessibility audio off",
                                        help_speech(KeyBindings::defaults())}));
}

// With no save file there are four options, so Up from index 0 wraps to 3. It plays the "bwomp1"
// effect on the effects channel and then the option's clip. The s key moves down, wrapping 3 back
// to 0.
TEST(Menu, MovesWrappingWithAnEffectAndTheOptionsClip) {
    GameFixture fixture;
    ZantoGame &game = fixture.game();
    fixture.mixer().clear_history();
    fixture.press(SDLK_UP);
    EXPECT_EQ(game.menu_index, 3) << "no save file: NEW GAME, HELP / CONTROLS, SETTINGS, QUIT";
    EXPECT_THAT(fixture.mixer().keys(AccessAudio::SFX_CHANNEL), ElementsAre("bwomp1"));
    EXPECT_THAT(fixture.voice(), ElementsAre("exitmenu"));
    fixture.press(SDLK_s);
    EXPECT_EQ(game.menu_index, 0);
    EXPECT_THAT(fixture.voice(), ElementsAre("exitmenu", "newgame"));
}

// The save file is looked for every 500 ms, so the clock is advanced before the frame that should
// notice it. Index 4 is QUIT among five options. Once CONTINUE disappears, index 4 is past the end
// of four options and wraps to 0.
TEST(Menu, OffersContinueWhileASaveExistsAndWrapsAnIndexPastTheEnd) {
    GameFixture fixture;
    ZantoGame &game = fixture.game();
    std::ofstream(game.save_file) << "{}";
    fixture.advance(500);
    fixture.frame();
    EXPECT_THAT(menu_options(game), ElementsAre(std::string("NEW GAME"), std::string("CONTINUE"),
                                                std::string("HELP / CONTROLS"),
                                                std::string("SETTINGS"), std::string("QUIT")));
    game.menu_index = 4;
    std::filesystem::remove(game.save_file);
    fixture.frame();
    EXPECT_EQ(game.menu_index, 4) << "the file is looked for twice a second, not every frame";
    fixture.advance(500);
    fixture.frame();
    EXPECT_EQ(game.menu_index, 0) << "QUIT wrapped to NEW GAME once CONTINUE was gone";
    EXPECT_EQ(menu_options(game).size(), 4u);
}

// Each fixture is fresh. Up from NEW GAME wraps to QUIT, and Down reaches HELP / CONTROLS, which
// Space opens. Return on the help screen goes back to the menu.
TEST(Menu, EscapeAndQuitEndTheLoopAndHelpOpensHelp) {
    GameFixture escape;
    escape.press(SDLK_ESCAPE);
    EXPECT_FALSE(escape.game().running);

    GameFixture quit;
    quit.press(SDLK_UP);
    quit.press(SDLK_RETURN);
    EXPECT_FALSE(quit.game().running);

    GameFixture help;
    help.press(SDLK_DOWN);
    help.press(SDLK_SPACE);
    EXPECT_EQ(help.game().state(), ScreenState::help);
    help.press(SDLK_RETURN);
    EXPECT_EQ(help.game().state(), ScreenState::menu);
}

// A successful save leaves the status empty. Pointing the save path beneath a regular file makes
// the save fail, which sets a "Could not save: " status and keeps the menu screen.
TEST(Save, WritesTheStoryOrReportsWhyNot) {
    GameFixture fixture;
    ZantoGame &game = fixture.game();
    game.save();
    EXPECT_TRUE(std::filesystem::exists(game.save_file));
    EXPECT_EQ(game.status, "");

    std::ofstream(fixture.root() / "not-a-folder") << "x";
    game.save_file = fixture.root() / "not-a-folder" / "savegame.json";
    game.save();
    EXPECT_THAT(game.status, ::testing::StartsWith("Could not save: "));
    EXPECT_EQ(game.state(), ScreenState::menu);
}

// The help screen draws a cyan rule through (500, 91); only red and green are compared.
TEST(Draw, DrawsTheScreenThenTheStatusPanelOverIt) {
    GameFixture fixture;
    ZantoGame &game = fixture.game();
    game.show(ScreenState::help);
    game.draw();
    const SDL_Color rule = game.canvas->pixel(500, 91);
    EXPECT_EQ(rule.r, CYAN.r);
    EXPECT_EQ(rule.g, CYAN.g);
    game.status_message("Accessibility audio on");
    game.draw();
    // Between the panel's top edge and its text, whatever the font's height.
    const SDL_Color panel = game.canvas->pixel(512, 533);
    EXPECT_EQ(std::tie(panel.r, panel.g, panel.b),
              std::tie(STATUS_FILL.r, STATUS_FILL.g, STATUS_FILL.b));
}

} // namespace
} // namespace zanto
