// What a sound file must be before a sample of it is decoded: a WAV, MP3 or FLAC container
// that is what it claims, mono or stereo, at a rate between 8 and 192 kHz; and how its samples
// come out as 16-bit ones.
#include "audio/sound_file.h"
#include "support/temp_dir.h"
#include "support/wav_bytes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <vector>

namespace zanto {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;
using testing::TempDir;
using testing::WavLayout;

// An MP3 tag with ten bytes of padding, behind which libsndfile looks for any format it knows.
std::string mp3_tag() {
    return std::string("ID3\x03\0\0\0\0\0\x0a", 10) + std::string(10, '\0');
}

// Copies each float's bit pattern into an integer with memcpy and appends it as four bytes. The
// result is the data chunk of a 32-bit float WAV, with the samples in the order given.
std::string float_samples(const std::vector<float> &samples) {
    std::string bytes;
    for (const float sample : samples) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &sample, sizeof bits);
        testing::append_le(bytes, bits, 4);
    }
    return bytes;
}

// A tone made by sox in the container its name gives.
std::filesystem::path sox_tone(const TempDir &folder, const std::string &name, int rate,
                               int channels, double seconds) {
    // The output path is quoted so a folder name with spaces stays one argument. sox writes the
    // container that the file's extension names.
    const std::filesystem::path path = folder.path() / name;
    // The input is null and the tone is a 440 Hz sine at vol 0.5, which is half of full scale.
    // DecodesEachContainerTheGamePlays relies on that level in its RMS check.
    const std::string command = "sox -q -n -r " + std::to_string(rate) + " -c " +
                                std::to_string(channels) + " '" + path.string() + "' synth " +
                                std::to_string(seconds) + " sine 440 vol 0.5";
    // A failing sox only marks the test as failed. The path is still returned, so the caller goes
    // on and reports whatever it finds there.
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return path;
}

// A RIFF head counts as WAV only with WAVE after the size field, and a bare "RIFF" is too short to
// tell. A 0xFF byte followed by one with its top three bits set is an MP3 frame sync, while 0xFF
// 0x1B is not. Literals with an embedded NUL and no length, such as the fLaC and FORM ones, end at
// that NUL, so only their first four bytes reach sniff_container.
TEST(SniffContainer, TellsTheContainerByItsFirstBytes) {
    struct Case {
        std::string head;
        SoundContainer container;
    };
    const Case cases[] = {
        {std::string("RIFF\x24\0\0\0WAVE", 12), SoundContainer::wav},
        {std::string("RIFF\x24\0\0\0AVI ", 12), SoundContainer::unknown},
        {"RIFF", SoundContainer::unknown},
        {"fLaC\0\0\0\x22", SoundContainer::flac},
        {"OggS", SoundContainer::unknown},
        {"ID3\x04", SoundContainer::mp3},
        {"\xFF\xFB\x90\x64", SoundContainer::mp3},
        {"\xFF\xE3", SoundContainer::mp3},
        {"\xFF\x1B", SoundContainer::unknown},
        {"FORM\0\0\0\0AIFF", SoundContainer::unknown},
        {"MThd", SoundContainer::unknown},
        {"Extended Module: ", SoundContainer::unknown},
        {"", SoundContainer::unknown},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(sniff_container(c.head), c.container) << c.head;
    }
}

// Every refusal is written as sound.wav whatever its bytes hold, so the extension never tells the
// container and only the content can.
class SoundFiles : public ::testing::Test {
protected:
    // Writes the bytes as a file and tries to start decoding it.
    std::string refusal(const std::string &bytes) {
        const std::filesystem::path path = folder.write("sound.wav", bytes);
        SoundFile file(path);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros need a function that returns
        // void. A file that is wrongly accepted still reaches the error checks.
        EXPECT_FALSE(file.start_decoding());
        // Each refusal message must start with the file's path followed by ": ".
        EXPECT_THAT(file.error(), StartsWith(path.string() + ": "));
        return file.error();
    }

    TempDir folder;
};

TEST_F(SoundFiles, RefusesWhatTheGameDoesNotPlayAndSaysWhy) {
    // A generic lambda, so each case's own lambda type can adjust a default WavLayout before it is
    // serialised.
    const auto wav_with = [](auto change) {
        WavLayout layout;
        change(layout);
        return testing::wav_bytes(layout);
    };
    struct Case {
        std::string name;
        std::string bytes;
        std::string reason;
    };
    // HasSubstr with an empty reason matches any message, so those cases check only that the file
    // is refused and that its path is named. "hannel" matches both "channel" and "Channel". The
    // rates 7999 and 192001 sit one step outside the accepted 8000 to 192000 Hz.
    const Case cases[] = {
        {"no channels", testing::wav_without_channels(), "hannel"},
        {"three channels", wav_with([](WavLayout &s) { s.channels = 3; }), "3 channels"},
        {"1 Hz", wav_with([](WavLayout &s) { s.rate = 1; }), "1 Hz"},
        {"just below 8 kHz", wav_with([](WavLayout &s) { s.rate = 7999; }), "7999 Hz"},
        {"just above 192 kHz", wav_with([](WavLayout &s) { s.rate = 192001; }), "192001 Hz"},
        {"a header and nothing else", "RIFF, but nothing after it", ""},
        {"text", "not a sound at all", "not a WAV, MP3 or FLAC sound file"},
        {"empty", "", "not a WAV, MP3 or FLAC sound file"},
        {"MIDI", std::string("MThd\0\0\0\x06\0\0\0\x01\0\x60", 14), "not a WAV, MP3"},
        {"a WAV behind an MP3 tag", mp3_tag() + wav_with([](auto &) {}), "do not match"},
        {"an empty MP3 tag", std::string("ID3\x04\0\0\0\0\0\0", 10), ""},
    };
    for (const Case &c : cases) {
        EXPECT_THAT(refusal(c.bytes), HasSubstr(c.reason)) << c.name;
    }
}

// libsndfile reads both, and looks for them behind an MP3 tag too: an AIFF file it finds there
// is refused by the game, an Ogg file by libsndfile itself.
TEST_F(SoundFiles, RefusesAiffAndOggMadeBySoxAlsoBehindAnMp3Tag) {
    struct Case {
        const char *name;
        const char *reason_behind_a_tag;
    };
    // The plain file must fail sniffing. Behind an MP3 tag, libsndfile finds the real format, and
    // each format then fails for its own reason.
    for (const Case &c : {Case{"tone.aiff", "do not match"}, Case{"tone.ogg", "not supported"}}) {
        SCOPED_TRACE(c.name);
        // Binary mode keeps every byte unchanged on the way into the string.
        std::ifstream made(sox_tone(folder, c.name, 22050, 1, 0.1), std::ios::binary);
        const std::string sound{std::istreambuf_iterator<char>(made), {}};
        EXPECT_THAT(refusal(sound), HasSubstr("not a WAV, MP3 or FLAC"));
        EXPECT_THAT(refusal(mp3_tag() + sound), HasSubstr(c.reason_behind_a_tag));
    }
}

// At 22050 Hz and 0.5 s, sox writes 11025 frames of stereo. The buffer holds 4096 interleaved
// frames, which is 8192 samples.
TEST_F(SoundFiles, DecodesEachContainerTheGamePlays) {
    for (const char *name : {"tone.wav", "tone.mp3", "tone.flac"}) {
        SCOPED_TRACE(name);
        SoundFile file(sox_tone(folder, name, 22050, 2, 0.5));
        ASSERT_TRUE(file.start_decoding()) << file.error();
        EXPECT_EQ(file.format().channels, 2);
        EXPECT_EQ(file.format().rate, 22050);
        std::vector<std::int16_t> samples(2 * 4096);
        std::size_t frames = 0;
        double energy = 0;
        // read takes and returns a count of frames, and the loop ends when it returns 0. Each
        // frame fills two int16 values.
        while (const std::size_t got = file.read(samples.data(), 4096)) {
            frames += got;
            for (std::size_t i = 0; i < 2 * got; ++i) {
                energy += double(samples[i]) * samples[i];
            }
        }
        EXPECT_NEAR(double(frames), 11025.0, 1800.0) << "MP3 adds its encoder's delay";
        // A half-scale sine peaks at 16384, so its RMS is 16384/√2, about 11585. The tolerance of
        // 15% allows for MP3 loss.
        const double rms = std::sqrt(energy / double(2 * frames));
        EXPECT_NEAR(rms / (16384 / std::sqrt(2.0)), 1.0, 0.15) << "a sine at half scale";
    }
}

// Encoding 3 is IEEE float in WAV. Seven floats come out as seven frames, so the default layout is
// mono. The expected values show that 0.5 maps to 16384, which means a scale of 32768. Values
// beyond ±1.0 and ±infinity clip to 32767 or -32768, and NaN becomes 0.
TEST_F(SoundFiles, ClipsFloatsBeyondFullScaleAndSilencesNaN) {
    WavLayout layout;
    layout.encoding = 3;
    layout.bits = 32;
    layout.samples = float_samples(
        {0.5f, -0.25f, 2.0f, -3.0f, std::numeric_limits<float>::quiet_NaN(),
         std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()});
    SoundFile file(folder.write("float.wav", testing::wav_bytes(layout)));
    ASSERT_TRUE(file.start_decoding()) << file.error();
    std::vector<std::int16_t> samples(16);
    // The buffer has room for 16 frames, so a count of 7 shows that reading stops where the data
    // ends.
    ASSERT_EQ(file.read(samples.data(), samples.size()), 7u);
    samples.resize(7);
    EXPECT_EQ(samples, (std::vector<std::int16_t>{16384, -8192, 32767, -32768, 0, 32767, -32768}));
}

TEST_F(SoundFiles, SixteenBitSamplesComeThroughExactly) {
    const std::vector<std::int16_t> stored{32767, -32768, 0, 1, -1, 12345, -12345};
    WavLayout layout;
    // The default samples are dropped so that the data holds only the seven stored values. The
    // cast to uint16_t keeps the two's-complement bits of the negative ones.
    layout.samples.clear();
    for (const std::int16_t sample : stored) {
        testing::append_le(layout.samples, static_cast<std::uint16_t>(sample), 2);
    }
    SoundFile file(folder.write("pcm16.wav", testing::wav_bytes(layout)));
    ASSERT_TRUE(file.start_decoding()) << file.error();
    std::vector<std::int16_t> samples(16);
    ASSERT_EQ(file.read(samples.data(), samples.size()), stored.size());
    samples.resize(stored.size());
    EXPECT_EQ(samples, stored);
}

// A missing file has no stamp, and its error carries the system's own "No such file" text. A
// directory opens but is refused as not a regular file.
TEST_F(SoundFiles, AFileThatCannotBeOpenedHasNoStampAndSaysWhy) {
    SoundFile absent(folder.path() / "absent.wav");
    EXPECT_FALSE(absent.stamp().has_value());
    EXPECT_FALSE(absent.start_decoding());
    EXPECT_THAT(absent.error(), HasSubstr("No such file"));

    SoundFile folder_itself(folder.path());
    EXPECT_FALSE(folder_itself.start_decoding());
    EXPECT_THAT(folder_itself.error(), HasSubstr("is not a regular file"));
}

TEST_F(SoundFiles, TheStampChangesWithTheContentsOrTheTimeOfChange) {
    const std::filesystem::path path = folder.write("sound.wav", "one");
    // Each call builds a fresh SoundFile and dereferences the stamp, which requires the file to
    // exist.
    const auto stamp = [&] { return *SoundFile(path).stamp(); };
    const FileStamp first = stamp();
    EXPECT_EQ(stamp(), first);
    // A one-byte growth with an unchanged time must change the stamp. Moving the time back 5 s
    // with an unchanged size must change it again.
    std::filesystem::resize_file(path, 4);
    const FileStamp longer = stamp();
    EXPECT_NE(longer, first);
    std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) -
                                               std::chrono::seconds(5));
    EXPECT_NE(stamp(), longer);
}

} // namespace
} // namespace zanto
