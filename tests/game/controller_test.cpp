// Game controllers as the player uses them, on SDL's virtual joystick with no device present:
// plugged in and out during play, buttons standing for actions, and the d-pad and the left
// stick steering the receiver.
#include "game/controllers.h"
#include "support/game_fixture.h"
#include "support/virtual_pad.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zanto {
namespace {

using ::testing::Contains;
using testing::GameFixture;
using testing::VirtualPad;

// Expected distances are RECEIVER_SPEED times this, so it has to match the time that one
// fixture.frame() advances.
constexpr double FRAME_SECONDS = 0.016;
// A game with a pad plugged in; its news has been handed to the game.
struct PadGame {
    PadGame() {
        // The pad is made after the fixture and pumped at once, so the game receives the
        // connection news before any test looks at its status.
        pad = std::make_unique<VirtualPad>("Test Pad");
        fixture.pump_events();
    }
    // Presses and lets go of a button, as one frame's events.
    void tap(SDL_GameControllerButton button) {
        pad->press(button);
        fixture.pump_events();
        // Press and release are pumped separately, so the game sees the button down and up as two
        // steps of input.
        pad->release(button);
        fixture.pump_events();
    }
    // Starts a new game with the pad, the receiver in the middle of the field.
    void enter_field() {
        tap(SDL_CONTROLLER_BUTTON_A);
        ASSERT_EQ(game().state(), ScreenState::aether);
        // A fixed starting point lets the steering tests measure movement as a difference from
        // RECEIVER_START.
        game().player = RECEIVER_START;
    }
    ZantoGame &game() { return fixture.game(); }

    // fixture is declared before pad, so it is built first and destroyed last, outliving the
    // virtual pad.
    GameFixture fixture;
    std::unique_ptr<VirtualPad> pad;
};

TEST(Controllers, PluggingInAndOutIsShownAndSpoken) {
    PadGame play;
    EXPECT_EQ(play.game().status, "Controller connected: Test Pad");
    EXPECT_THAT(play.fixture.speech().texts(), Contains("Controller connected: Test Pad"));
    play.enter_field();
    play.pad->unplug();
    play.fixture.pump_events();
    EXPECT_EQ(play.game().status, "Controller disconnected: Test Pad");
    EXPECT_THAT(play.fixture.speech().texts(), Contains("Controller disconnected: Test Pad"));
    // Unplugging the pad leaves the field open rather than leaving it or changing state.
    EXPECT_EQ(play.game().state(), ScreenState::aether) << "play goes on";
}

TEST(Controllers, ButtonsStandForTheirActions) {
    struct Case {
        const char *what;
        // The buttons are tapped in order from the menu, a fresh game for each case; state and
        // menu_index are checked after the last tap.
        std::vector<SDL_GameControllerButton> buttons;
        ScreenState state;
        int64_t menu_index;
    };
    for (const Case &c : {
             Case{"A picks NEW GAME", {SDL_CONTROLLER_BUTTON_A}, ScreenState::aether, 0},
             Case{"the d-pad moves on the menu",
                  {SDL_CONTROLLER_BUTTON_DPAD_DOWN},
                  ScreenState::menu,
                  1},
             Case{"B goes back from the field, to CONTINUE the story saved",
                  {SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_B},
                  ScreenState::menu,
                  1},
             Case{"Back opens the log",
                  {SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_BACK},
                  ScreenState::notes,
                  0},
             Case{"Start opens help", {SDL_CONTROLLER_BUTTON_START}, ScreenState::help, 0},
             Case{"A closes help",
                  {SDL_CONTROLLER_BUTTON_START, SDL_CONTROLLER_BUTTON_A},
                  ScreenState::menu,
                  0},
         }) {
        PadGame play;
        for (const SDL_GameControllerButton button : c.buttons)
            play.tap(button);
        EXPECT_EQ(play.game().state(), c.state) << c.what;
        EXPECT_EQ(play.game().menu_index, c.menu_index) << c.what;
    }
}

TEST(Controllers, AConfirmsTheInterceptionAndTheShoulderJumpsToASignal) {
    PadGame play;
    play.enter_field();
    play.tap(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
    const Signal *target = play.game().targeted_signal();
    ASSERT_NE(target, nullptr) << "the receiver jumped onto a signal";
    // The first A asks for confirmation; the second picks the choice already selected, YES.
    play.tap(SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(play.game().state(), ScreenState::intercept_confirm);
    play.tap(SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(play.game().state(), ScreenState::connections) << "YES was selected";
}

TEST(Controllers, ATriggerPressesOncePastHalfWayUntilLetGo) {
    PadGame play;
    play.enter_field();
    const auto pull = [&play](Sint16 value) {
        play.pad->pull(SDL_CONTROLLER_AXIS_TRIGGERLEFT, value);
        play.fixture.pump_events();
    };
    // Half of 32767 is about 16384, so 12000 stays under it and 20000 passes it.
    pull(12000);
    EXPECT_EQ(play.game().state(), ScreenState::aether) << "not half way yet";
    pull(20000);
    EXPECT_EQ(play.game().state(), ScreenState::achievements);
    pull(32767);
    EXPECT_EQ(play.game().state(), ScreenState::achievements) << "held, it does not press again";
    // Letting go re-arms the trigger, so the next pull past half way presses again.
    pull(0);
    pull(20000);
    EXPECT_EQ(play.game().state(), ScreenState::aether) << "pulled again, it closes them";
}

TEST(Controllers, TheStickSteersAsFastAsItLeansPastTheDeadZone) {
    struct Case {
        const char *what;
        Sint16 x, y;
        Vec2 moved; // after one frame
    };
    // full is how far the receiver moves in one frame at full speed, the same as with the keys.
    const double full = RECEIVER_SPEED * FRAME_SECONDS;
    const double lean = 0.6 * 32767; // half speed: (0.6 - 0.2) / (1 - 0.2)
    for (const Case &c : {
             // 5000 and -3000 are both well under a fifth of 32767, about 6553, so there is no
             // movement.
             Case{"inside the dead zone", 5000, -3000, {0.0, 0.0}},
             Case{"full right is as fast as the keys", 32767, 0, {full, 0.0}},
             Case{"full left", -32768, 0, {-full, 0.0}},
             Case{"leaning down 60% is half speed", 0, static_cast<Sint16>(lean), {0.0, full / 2}},
         }) {
        PadGame play;
        play.enter_field();
        play.pad->lean(c.x, c.y);
        play.fixture.pump_events();
        play.fixture.frame();
        // The stick's steps are 1/32767 of its tilt.
        EXPECT_NEAR(play.game().player.x - RECEIVER_START.x, c.moved.x, 1e-3) << c.what;
        EXPECT_NEAR(play.game().player.y - RECEIVER_START.y, c.moved.y, 1e-3) << c.what;
    }
}

TEST(Controllers, TheDpadHeldSteersAtFullSpeedOverTheStick) {
    PadGame play;
    play.enter_field();
    // The stick leans full right while the d-pad points up, so any sideways movement would mean
    // the stick won.
    play.pad->lean(32767, 0);
    play.pad->press(SDL_CONTROLLER_BUTTON_DPAD_UP);
    play.fixture.pump_events();
    play.fixture.frame();
    play.fixture.frame();
    EXPECT_DOUBLE_EQ(play.game().player.x, RECEIVER_START.x);
    // Two frames of full speed upwards, up being the negative y direction.
    EXPECT_NEAR(play.game().player.y, RECEIVER_START.y - 2 * RECEIVER_SPEED * FRAME_SECONDS, 1e-6);
}

TEST(Controllers, SwitchedOffTheyAreNeitherHeardNorObeyed) {
    GameFixture fixture;
    ZantoGame &game = fixture.game();
    // Switched off before the pad appears, so its connection is never announced and the status
    // stays empty.
    game.set_controller_enabled(false);
    VirtualPad pad;
    fixture.pump_events();
    EXPECT_EQ(game.status, "");
    pad.press(SDL_CONTROLLER_BUTTON_A);
    fixture.pump_events();
    // A from the pad is ignored and the menu stays; Return from the keyboard still starts the
    // game.
    EXPECT_EQ(game.state(), ScreenState::menu);
    fixture.press(SDLK_RETURN);
    game.player = RECEIVER_START;
    pad.lean(32767, 32767);
    fixture.pump_events();
    fixture.frame();
    EXPECT_EQ(game.player.x, RECEIVER_START.x);
    EXPECT_EQ(game.player.y, RECEIVER_START.y);
    // No events are pumped after switching back on, so the next frame steers with the lean the pad
    // was already holding.
    game.set_controller_enabled(true);
    fixture.frame();
    EXPECT_GT(game.player.x, RECEIVER_START.x) << "switched on again, the pad steers";
}

TEST(StickSteering, DeadZoneAndTilt) {
    struct Case {
        Sint16 x, y;
        double speed;
    };
    for (const Case &c : {
             // 6553 is 0.19998 of 32767, under the dead zone's fifth.
             Case{0, 0, 0.0}, Case{6553, 0, 0.0}, // just under a fifth
             Case{0, -32768, 1.0},                // past full tilt counts as full
             Case{23170, 23170, 1.0},             // a full diagonal
             Case{0, 19660, 0.5},                 // 60% of full tilt
         }) {
        const Steering steering = stick_steering(c.x, c.y);
        EXPECT_NEAR(steering.speed, c.speed, 1e-4) << c.x << ", " << c.y;
        // Inside the dead zone the direction is not checked; once moving, steering keeps the raw
        // stick values as its direction.
        if (c.speed > 0.0) {
            EXPECT_EQ(steering.x, c.x);
            EXPECT_EQ(steering.y, c.y);
        }
    }
}

} // namespace
} // namespace zanto
