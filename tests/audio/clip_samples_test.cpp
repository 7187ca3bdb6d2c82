// A clip is decoded whole into 16-bit stereo at the output's rate, and only up to a minute of
// it: a longer sound is refused before it could fill the memory.
#include "audio/clip_samples.h"
#include "support/temp_dir.h"
#include "support/wav_bytes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <cstring>

namespace zanto {
namespace {

using ::testing::HasSubstr;
using testing::TempDir;
using testing::WavLayout;

constexpr int OUTPUT_RATE = 44100;
constexpr std::size_t STEREO_FRAME_BYTES = 4;

class ClipDecoding : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(SDL_Init(0), 0); }

    ClipSamples decode(const std::filesystem::path &path) {
        SoundFile file(path);
        if (!file.start_decoding()) {
            return {{}, file.error()};
        }
        return decode_clip(file, OUTPUT_RATE);
    }

    // A mono tone of this length made by sox at 8 kHz, in the container its name gives.
    std::filesystem::path tone(const std::string &name, double seconds) {
        const std::filesystem::path path = folder.path() / name;
        const std::string command = "sox -q -n -r 8000 -c 1 '" + path.string() + "' synth " +
                                    std::to_string(seconds) + " sine 440 vol 0.5";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return path;
    }

    TempDir folder;
};

// A tenth of a second held at a quarter of full scale, to its very last frame.
TEST_F(ClipDecoding, BecomesStereoAtTheOutputRateWholeToItsLastFrame) {
    for (const std::uint32_t rate : {8000u, 22050u, 44100u, 48000u, 192000u}) {
        SCOPED_TRACE(rate);
        WavLayout layout;
        layout.rate = rate;
        layout.samples.clear();
        for (std::uint32_t i = 0; i < rate / 10; ++i) {
            testing::append_le(layout.samples, 8000, 2);
        }
        const ClipSamples clip = decode(folder.write("tenth.wav", testing::wav_bytes(layout)));
        ASSERT_EQ(clip.error, "");
        ASSERT_EQ(clip.bytes.size() / STEREO_FRAME_BYTES, 4410u);
        std::vector<std::int16_t> samples(clip.bytes.size() / 2);
        std::memcpy(samples.data(), clip.bytes.data(), clip.bytes.size());
        // The resampler rings for a few frames where the sound starts and stops; up to there,
        // every frame is as loud as the file.
        constexpr std::size_t EDGE = 2 * 32;
        for (std::size_t i = EDGE; i + EDGE < samples.size(); ++i) {
            ASSERT_NEAR(samples[i], 8000, 100) << "sample " << i;
        }
    }
}

// A minute of sound at 8 kHz is 10.6 MB once it is stereo at 44.1 kHz: the most a clip takes.
TEST_F(ClipDecoding, ASoundLongerThanAMinuteIsRefused) {
    struct Case {
        const char *name;
        double seconds;
        bool decodes;
    };
    for (const Case &c : {Case{"short.wav", 59.5, true}, Case{"long.wav", 60.5, false},
                          Case{"short.mp3", 59.5, true}, Case{"long.mp3", 60.5, false}}) {
        SCOPED_TRACE(c.name);
        const ClipSamples clip = decode(tone(c.name, c.seconds));
        if (c.decodes) {
            EXPECT_EQ(clip.error, "");
            EXPECT_NEAR(double(clip.bytes.size()) / STEREO_FRAME_BYTES / OUTPUT_RATE, c.seconds,
                        0.2)
                << "MP3 adds its encoder's delay";
        } else {
            EXPECT_THAT(clip.error, HasSubstr("longer than the 60 seconds a clip may last"));
            EXPECT_TRUE(clip.bytes.empty());
        }
    }
}

// The data chunk claims 40,000 bytes; the file ends after 4,000 of them.
TEST_F(ClipDecoding, AFileCutShortGivesTheSamplesThatAreThere) {
    WavLayout layout;
    layout.samples = std::string(4000, '\x10');
    std::string bytes = testing::wav_bytes(layout);
    const std::size_t size_field = bytes.size() - 4000 - 4;
    bytes.replace(size_field, 4, std::string("\x40\x9c\0\0", 4));
    const ClipSamples clip = decode(folder.write("cut.wav", bytes));
    ASSERT_EQ(clip.error, "");
    EXPECT_EQ(clip.bytes.size() / STEREO_FRAME_BYTES, 4000u);
}

TEST_F(ClipDecoding, AFileWithoutSamplesIsRefused) {
    WavLayout layout;
    layout.samples.clear();
    const ClipSamples clip = decode(folder.write("empty.wav", testing::wav_bytes(layout)));
    EXPECT_THAT(clip.error, HasSubstr("holds no sound"));
}

} // namespace
} // namespace zanto
