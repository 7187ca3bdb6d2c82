// A sound file of the data folder replaced by a hostile one, played by the whole game on the
// real mixer (SDL's silent output): the opening broadcast streamed at NEW GAME and the "bwee"
// clip played with it. Whatever the file holds, the game plays on; a file it cannot play is
// named once on the error stream or in the status line, and its broadcast simply ends.
#include "support/game_fixture.h"
#include "support/wav_bytes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace zanto {
namespace {

using testing::FixtureOptions;
using testing::GameFixture;
using ::testing::HasSubstr;

// A radio hijack that breaks in as soon as the story starts, and one caller.
const char *const HIJACK_AT_ONCE = R"({"signals": [
    {"path_id": 9, "hijack": true, "user_name": "Radio Hijack", "soundtrack": "hijack-broadcast"},
    {"path_id": 1, "user_name": "Amy", "connections": [{"name": "Lighthouse"}]}],
  "initial_tags": {}, "act_tags": [1, 2]})";

int reports_naming(const std::vector<std::string> &reports, const std::string &file) {
    return int(std::count_if(reports.begin(), reports.end(), [&](const std::string &report) {
        return report.find(file) != std::string::npos;
    }));
}

TEST(HostileSounds, NeitherStopTheGameAsTheOpeningBroadcastNorAsAClip) {
    struct Case {
        const char *name;
        std::string bytes;
        bool plays; // the game decodes and plays it; otherwise it says why and goes on
    };
    const Case cases[] = {
        {"a loop far beyond the samples", testing::wav_with_loop_beyond_its_end(), true},
        {"no channels", testing::wav_without_channels(), false},
        {"a 4 KB WAV at 1 Hz",
         [] {
             testing::WavLayout layout;
             layout.rate = 1;
             return testing::wav_bytes(layout);
         }(),
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FixtureOptions options;
        options.story_json = HIJACK_AT_ONCE;
        options.sdl_mixer = true;
        options.prepare_root = [&](const std::filesystem::path &root) {
            for (const char *name : {"hijack-broadcast.wav", "bwee.wav"}) {
                std::ofstream(root / "assets" / "audio" / name, std::ios::binary) << c.bytes;
            }
        };
        GameFixture fixture(options);
        ZantoGame &game = fixture.game();
        const std::string broadcast =
            (fixture.root() / "assets/audio/hijack-broadcast.wav").string();
        const std::string bwee = (fixture.root() / "assets/audio/bwee.wav").string();

        fixture.press(SDLK_RETURN); // NEW GAME: "bwee", then the broadcast streams
        if (c.plays) {
            EXPECT_EQ(game.state(), ScreenState::playback);
            EXPECT_EQ(game.status, "");
        } else {
            EXPECT_THAT(game.status, HasSubstr("Could not play audio: " + broadcast + ": "));
            EXPECT_EQ(game.state(), ScreenState::aether) << "the broadcast ended at once";
        }
        for (int frame = 0; frame < 60; ++frame) {
            fixture.frame();
        }
        EXPECT_TRUE(game.running);
        EXPECT_EQ(reports_naming(fixture.reports(), bwee), c.plays ? 0 : 1);
    }
}

} // namespace
} // namespace zanto
