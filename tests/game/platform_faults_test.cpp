// When the platform or a media file fails during play, the game goes on, silent or dark where
// it must be, and says what failed once: never once per frame.
#include "canvas/canvas.h"
#include "support/game_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <fstream>

namespace zanto {
namespace {

using ::testing::ElementsAre;
using testing::FixtureOptions;
using testing::GameFixture;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

constexpr int FRAMES = 30;

// Starts a new game and plays frames in the field, drawing each.
void play_in_the_field(GameFixture &fixture) {
    fixture.press(SDLK_RETURN);
    ASSERT_EQ(fixture.game().state(), ScreenState::aether);
    for (int frame = 0; frame < FRAMES; ++frame) {
        fixture.frame();
        fixture.game().draw();
    }
}

TEST(PlatformFaults, AllIsWellSaysNothing) {
    GameFixture fixture;
    play_in_the_field(fixture);
    EXPECT_THAT(fixture.reports(), IsEmpty());
}

TEST(PlatformFaults, WithoutAudioOutputTheGameSaysSoOnceAndPlaysOn) {
    GameFixture fixture(false);
    play_in_the_field(fixture);
    EXPECT_THAT(fixture.reports(), ElementsAre(HasSubstr("No audio output")));
}

// The Aether's ambient loop is asked for every frame; its broken file is tried again each time
// (it may be mended while the game runs) but reported only the first time.
TEST(PlatformFaults, AnUndecodableLoopIsReportedOnce) {
    GameFixture fixture;
    const std::string ambient = *fixture.game().audio_path("aether");
    fixture.mixer().fail_decoding(ambient);

    play_in_the_field(fixture);

    EXPECT_THAT(fixture.reports(), ElementsAre(HasSubstr(ambient)));
    EXPECT_TRUE(fixture.game().running);
}

TEST(PlatformFaults, AnUndecodableBeaconIsReportedOnce) {
    GameFixture fixture;
    ZantoGame &game = fixture.game();
    fixture.press(SDLK_RETURN);
    fixture.press(SDLK_F2); // accessibility audio off: the target's beacon plays instead
    fixture.frame();
    const Signal &signal = *game.engine.state().active.front();
    const std::string beacon = *game.audio_path(signal.soundtrack);
    fixture.mixer().fail_decoding(beacon);
    const Point slot = game.signal_position(signal);
    game.player = {static_cast<double>(slot.x), static_cast<double>(slot.y)};

    for (int frame = 0; frame < FRAMES; ++frame) {
        fixture.frame();
    }

    EXPECT_THAT(fixture.reports(), ElementsAre(HasSubstr(beacon)));
    EXPECT_EQ(game.beacon->key(), "");
}

TEST(PlatformFaults, ABackgroundThatIsNoPictureLeavesTheFieldDarkAndIsReportedOnce) {
    FixtureOptions options;
    options.prepare_root = [](const std::filesystem::path &root) {
        std::filesystem::create_directories(root / "assets" / "images");
        std::ofstream(root / "assets" / "images" / "Zanto_UI_BG_blue.png") << "<html>oops</html>";
    };
    GameFixture fixture(options);

    play_in_the_field(fixture);

    EXPECT_THAT(fixture.reports(), ElementsAre(HasSubstr("Zanto_UI_BG_blue.png")));
    const SDL_Color corner = fixture.game().canvas->pixel(1023, 300);
    EXPECT_EQ((std::array{corner.r, corner.g, corner.b}), (std::array{DARK.r, DARK.g, DARK.b}));
}

// The first frame is drawn as soon as the game is built: the frame clock does not make it wait.
TEST(FrameLoop, TheFirstFrameIsNotHeldBackByTheFrameClock) {
    GameFixture fixture;
    const uint64_t built = fixture.now();
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);

    fixture.game().run();

    EXPECT_EQ(fixture.now(), built) << "slept before the first frame";
}

} // namespace
} // namespace zanto
