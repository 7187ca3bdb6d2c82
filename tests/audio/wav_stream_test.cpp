// The WAV stream the music player reads: a plain 16-bit header of the game's own, then the
// decoded samples, the same bytes wherever a read starts and however long it is.
#include "audio/wav_stream.h"
#include "support/temp_dir.h"
#include "support/wav_bytes.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <memory>
#include <vector>

namespace zanto {
namespace {

using testing::TempDir;
using testing::WavLayout;

struct RwClose {
    void operator()(SDL_RWops *stream) const { SDL_RWclose(stream); }
};
using Stream = std::unique_ptr<SDL_RWops, RwClose>;

std::uint32_t le32(const std::vector<std::uint8_t> &bytes, std::size_t at) {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
           std::uint32_t(bytes[at + 3]) << 24;
}
std::uint16_t le16(const std::vector<std::uint8_t> &bytes, std::size_t at) {
    return std::uint16_t(bytes[at] | bytes[at + 1] << 8);
}

// Reads everything from the current position in pieces of this size.
std::vector<std::uint8_t> read_rest(SDL_RWops *stream, std::size_t piece) {
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint8_t> buffer(piece);
    while (const std::size_t got = SDL_RWread(stream, buffer.data(), 1, piece)) {
        bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + std::ptrdiff_t(got));
    }
    return bytes;
}

class WavStreams : public ::testing::Test {
protected:
    // A stream over a WAV file with these bytes.
    Stream open(const std::string &bytes) {
        auto file = std::make_unique<SoundFile>(folder.write("sound.wav", bytes));
        EXPECT_TRUE(file->start_decoding()) << file->error();
        return Stream(open_wav_stream(std::move(file)));
    }

    // Stereo 8-bit samples: 10,000 frames, every one different from its neighbours, which the
    // stream gives as 16-bit ones.
    static std::string stereo_ramp() {
        WavLayout layout;
        layout.channels = 2;
        layout.bits = 8;
        layout.rate = 11025;
        layout.samples.clear();
        for (int i = 0; i < 20000; ++i) {
            layout.samples.push_back(char(i * 7 % 251));
        }
        return testing::wav_bytes(layout);
    }

    TempDir folder;
};

TEST_F(WavStreams, BeginWithAPlainPcmHeaderThatDescribesTheSamples) {
    const Stream stream = open(stereo_ramp());
    const std::vector<std::uint8_t> bytes = read_rest(stream.get(), 4096);
    ASSERT_EQ(bytes.size(), 44u + 40000u);
    EXPECT_EQ(SDL_RWsize(stream.get()), Sint64(bytes.size()));
    EXPECT_EQ(std::memcmp(bytes.data(), "RIFF", 4), 0);
    EXPECT_EQ(le32(bytes, 4), bytes.size() - 8);
    EXPECT_EQ(std::memcmp(bytes.data() + 8, "WAVEfmt ", 8), 0);
    EXPECT_EQ(le32(bytes, 16), 16u);
    EXPECT_EQ(le16(bytes, 20), 1) << "integer PCM";
    EXPECT_EQ(le16(bytes, 22), 2) << "channels";
    EXPECT_EQ(le32(bytes, 24), 11025u);
    EXPECT_EQ(le32(bytes, 28), 11025u * 4);
    EXPECT_EQ(le16(bytes, 32), 4) << "bytes per frame";
    EXPECT_EQ(le16(bytes, 34), 16) << "bits per sample";
    EXPECT_EQ(std::memcmp(bytes.data() + 36, "data", 4), 0);
    EXPECT_EQ(le32(bytes, 40), 40000u);
    // The first 8-bit sample, 0, is 128 below the middle: -128 * 256 as a 16-bit sample.
    EXPECT_EQ(std::int16_t(le16(bytes, 44)), -32768);
    EXPECT_EQ(std::int16_t(le16(bytes, 46)), (7 - 128) * 256);
}

TEST_F(WavStreams, GiveTheSameBytesWhereverAReadStartsAndHoweverLongItIs) {
    const Stream whole = open(stereo_ramp());
    const std::vector<std::uint8_t> expected = read_rest(whole.get(), 4096);
    const Stream stream = open(stereo_ramp());
    struct Read {
        Sint64 from;
        std::size_t length;
    };
    // Reads inside the header, across its end, inside one frame, across decoded blocks, back
    // to the start and over the end of the samples.
    for (const Read read : {Read{0, 10}, Read{30, 20}, Read{45, 3}, Read{16000, 40000},
                            Read{20001, 7}, Read{2, 60}, Read{40040, 100}}) {
        SCOPED_TRACE(read.from);
        ASSERT_EQ(SDL_RWseek(stream.get(), read.from, RW_SEEK_SET), read.from);
        std::vector<std::uint8_t> bytes(read.length);
        const std::size_t got = SDL_RWread(stream.get(), bytes.data(), 1, read.length);
        const std::size_t available = expected.size() - std::size_t(read.from);
        ASSERT_EQ(got, std::min(read.length, available));
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + std::ptrdiff_t(got),
                               expected.begin() + read.from));
        EXPECT_EQ(SDL_RWtell(stream.get()), read.from + Sint64(got));
    }
}

TEST_F(WavStreams, SeekRelativeToTheCurrentPlaceOrTheEndButNeverBeforeTheStart) {
    const Stream stream = open(stereo_ramp());
    const Sint64 size = SDL_RWsize(stream.get());
    EXPECT_EQ(SDL_RWseek(stream.get(), -4, RW_SEEK_END), size - 4);
    EXPECT_EQ(SDL_RWseek(stream.get(), -10, RW_SEEK_CUR), size - 14);
    EXPECT_EQ(SDL_RWseek(stream.get(), -size, RW_SEEK_CUR), -1);
    EXPECT_EQ(SDL_RWseek(stream.get(), -1, RW_SEEK_SET), -1);
    EXPECT_EQ(SDL_RWtell(stream.get()), size - 14) << "a refused seek leaves the place";
    EXPECT_EQ(SDL_RWseek(stream.get(), 10, RW_SEEK_END), size + 10);
    std::uint8_t byte = 0;
    EXPECT_EQ(SDL_RWread(stream.get(), &byte, 1, 1), 0u);
    EXPECT_EQ(SDL_RWwrite(stream.get(), &byte, 1, 1), 0u);
}

// The data chunk claims ten times the 4,000 bytes the file holds: the header declares what the
// decoder announced, and the samples end where the file does.
TEST_F(WavStreams, EndWhereTheDecodedSamplesEnd) {
    WavLayout layout;
    layout.samples = std::string(4000, '\x10');
    std::string bytes = testing::wav_bytes(layout);
    bytes.replace(bytes.size() - 4004, 4, std::string("\x40\x9c\0\0", 4));
    const Stream stream = open(bytes);
    EXPECT_EQ(read_rest(stream.get(), 1000).size(), 44u + 4000u);
}

} // namespace
} // namespace zanto
