// Checks the media that the build makes for the shipped story: every sound the program or the
// story asks for resolves through the manifest to a file that the game decodes, loops join
// without a click, every transmission has a transcript that fits its stream, every name in the
// story is spoken, and the backgrounds load and leave the kit's texts readable.
#include "audio/clip_samples.h"
#include "audio/wav_stream.h"
#include "engine/content.h"
#include "game/transcript.h"
#include "text/name_clips.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace zanto {
namespace {

namespace fs = std::filesystem;

const fs::path ROOT = ZANTO_SOURCE_DATA_ROOT;

// Every fixed clip key the program plays: voice prompts, effects and loops.
const std::vector<std::string> FIXED_CLIPS = {"mainmenu",
                                              "newgame",
                                              "continue",
                                              "help-controls",
                                              "exitmenu",
                                              "settings",
                                              "aetherhelp",
                                              "switchboardhelp",
                                              "playbackhelp",
                                              "aethermode",
                                              "switchboardmode",
                                              "possible connections",
                                              "playbackcontrols",
                                              "logmode",
                                              "intercepted-id",
                                              "yes",
                                              "no",
                                              "confirmconnect",
                                              "skip",
                                              "repeat",
                                              "paused",
                                              "bwomp1",
                                              "bwee",
                                              "bleep1",
                                              "access-on",
                                              "access-off",
                                              "failure",
                                              "lockon",
                                              "horizlock",
                                              "vertical",
                                              "aether",
                                              "brown_noise"};

const std::vector<std::string> LOOPS = {"horizlock", "vertical", "aether", "brown_noise"};

class ShippedMedia : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ::setenv("SDL_AUDIODRIVER", "dummy", 0); // decoding needs an output, not a sound card
        ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
        ASSERT_EQ(Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024), 0) << Mix_GetError();
    }
    static void TearDownTestSuite() {
        Mix_CloseAudio();
        SDL_Quit();
    }

    ShippedMedia()
        : data(load_game_data(ROOT / "data" / "game_data.json", true)),
          manifest(load_media_manifest(ROOT / "data" / "media_manifest.json")) {}

    // Every clip the program decodes whole: fixed clips, recorded names and the log's notes.
    std::vector<std::string> program_clips() const {
        std::vector<std::string> clips = FIXED_CLIPS;
        for (const auto &[name, clip] : NAME_CLIPS) {
            clips.emplace_back(clip);
        }
        for (const auto &[key, text] : data.notes) {
            clips.push_back("l-" + key);
        }
        return clips;
    }

    // The file behind a reference, or an empty path when it does not resolve to a file.
    fs::path existing_file(const std::string &reference) const {
        std::optional<fs::path> file = resolve_audio(manifest, ROOT, reference);
        return file && fs::is_regular_file(*file) ? *file : fs::path();
    }

    GameData data;
    MediaManifest manifest;
};

// Decodes a whole clip the way the game does: checked, decoded by libsndfile and made stereo
// at the output's rate.
ClipSamples decode_whole(const fs::path &file) {
    SoundFile sound(file);
    if (!sound.start_decoding()) {
        return {{}, sound.error()};
    }
    return decode_clip(sound, 44100);
}

// Loads a file into SDL2_mixer's music stream the way the game does, as a WAV stream.
bool streams(const fs::path &file) {
    auto sound = std::make_unique<SoundFile>(file);
    if (!sound->start_decoding()) {
        return false;
    }
    Mix_Music *music = Mix_LoadMUS_RW(open_wav_stream(std::move(sound)), 1);
    Mix_FreeMusic(music);
    return music != nullptr;
}

TEST_F(ShippedMedia, EveryClipTheProgramPlaysResolvesAndDecodes) {
    std::vector<std::string> failures;
    for (const std::string &clip : program_clips()) {
        const fs::path file = existing_file(clip);
        if (file.empty() || !decode_whole(file).error.empty()) {
            failures.push_back(clip);
        }
    }
    EXPECT_TRUE(failures.empty()) << "not playable: " << ::testing::PrintToString(failures);
}

TEST_F(ShippedMedia, EveryStoryTransmissionStreamsAndEveryBeaconDecodes) {
    std::vector<std::string> failures;
    for (const Signal &signal : data.signals) {
        const fs::path soundtrack = existing_file(signal.soundtrack);
        // A hijack's soundtrack is streamed; a normal signal's is its beacon, decoded whole.
        const bool playable = signal.hijack
                                  ? !soundtrack.empty() && streams(soundtrack)
                                  : !soundtrack.empty() && decode_whole(soundtrack).error.empty();
        if (!playable) {
            failures.push_back(signal.soundtrack);
        }
        for (const Connection &connection : signal.connections) {
            const fs::path sound = existing_file(connection.sound);
            if (sound.empty() || !streams(sound)) {
                failures.push_back(connection.sound);
            }
        }
    }
    EXPECT_TRUE(failures.empty()) << "not playable: " << ::testing::PrintToString(failures);
}

// Each line's voice starts after the one before, and the last ends before the stream does.
TEST_F(ShippedMedia, EveryTransmissionHasATranscriptThatFitsItsStream) {
    std::vector<std::string> references;
    for (const Signal &signal : data.signals) {
        if (signal.hijack)
            references.push_back(signal.soundtrack);
        for (const Connection &connection : signal.connections)
            references.push_back(connection.sound);
    }
    for (const std::string &reference : references) {
        SCOPED_TRACE(reference);
        const fs::path sound = existing_file(reference);
        const TranscriptRead read = read_transcript(transcript_path(sound));
        ASSERT_TRUE(read.transcript) << read.fault;
        const Transcript &lines = *read.transcript;
        EXPECT_TRUE(std::is_sorted(lines.begin(), lines.end(), [](const auto &a, const auto &b) {
            return a.end_ms <= b.start_ms && a.start_ms < b.start_ms;
        }));
        EXPECT_TRUE(std::none_of(lines.begin(), lines.end(),
                                 [](const auto &line) { return line.speaker.empty(); }));
        Mix_Music *music = Mix_LoadMUS(sound.c_str());
        ASSERT_NE(music, nullptr);
        EXPECT_LE(static_cast<double>(lines.back().end_ms) / 1000.0, Mix_MusicDuration(music));
        Mix_FreeMusic(music);
    }
}

TEST_F(ShippedMedia, EveryCallerAndDestinationIsSpoken) {
    std::vector<std::string> silent;
    auto check = [&](const std::optional<std::string> &name) {
        const auto clip = find_name_clip(name.value_or(""));
        if (!clip || existing_file(*clip).empty())
            silent.push_back(name.value_or("(none)"));
    };
    for (const Signal &signal : data.signals) {
        check(signal.user_name);
        for (const Connection &connection : signal.connections)
            check(connection.name);
    }
    EXPECT_TRUE(silent.empty()) << "no clip: " << ::testing::PrintToString(silent);
}

TEST_F(ShippedMedia, ClipsComeAsBothMp3AndWav) {
    int mp3 = 0, wav = 0;
    for (const std::string &clip : program_clips()) {
        const std::string extension = existing_file(clip).extension().string();
        mp3 += extension == ".mp3";
        wav += extension == ".wav";
    }
    EXPECT_GT(mp3, 0);
    EXPECT_GT(wav, 0);
}

// The jump from a loop's last frame to its first, against the largest jump inside the loop.
struct Seam {
    int join = 0;
    int largest_inside = 0;
};

Seam measure_seam(const std::vector<std::uint8_t> &clip) {
    std::vector<int16_t> samples(clip.size() / sizeof(int16_t)); // interleaved left, right
    std::memcpy(samples.data(), clip.data(), samples.size() * sizeof(int16_t));
    const size_t count = samples.size();
    Seam seam;
    for (size_t i = 2; i < count; ++i) {
        seam.largest_inside = std::max(seam.largest_inside, std::abs(samples[i] - samples[i - 2]));
    }
    for (size_t side = 0; side < 2; ++side) {
        seam.join = std::max(seam.join, std::abs(samples[side] - samples[count - 2 + side]));
    }
    return seam;
}

TEST_F(ShippedMedia, LoopsJoinWithoutAClick) {
    std::vector<std::string> loops = LOOPS;
    for (const Signal &signal : data.signals) {
        if (!signal.hijack) {
            loops.push_back(signal.soundtrack); // beacons loop too
        }
    }
    for (const std::string &loop : loops) {
        const ClipSamples clip = decode_whole(existing_file(loop));
        ASSERT_EQ(clip.error, "") << loop;
        const Seam seam = measure_seam(clip.bytes);
        EXPECT_LE(seam.join, seam.largest_inside + 64) << loop;
    }
}

double channel_luminance(uint8_t value) {
    const double c = value / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(SDL_Color colour) {
    return 0.2126 * channel_luminance(colour.r) + 0.7152 * channel_luminance(colour.g) +
           0.0722 * channel_luminance(colour.b);
}

double contrast(double lighter, double darker) {
    return (lighter + 0.05) / (darker + 0.05);
}

// The brightest pixel of a picture, as relative luminance.
double brightest(SDL_Surface *picture) {
    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> rgb(
        SDL_ConvertSurfaceFormat(picture, SDL_PIXELFORMAT_RGB24, 0), SDL_FreeSurface);
    double most = 0.0;
    for (int y = 0; y < rgb->h; ++y) {
        const auto *row = static_cast<const uint8_t *>(rgb->pixels) + y * rgb->pitch;
        for (int x = 0; x < rgb->w; ++x) {
            most = std::max(most, luminance({row[3 * x], row[3 * x + 1], row[3 * x + 2], 255}));
        }
    }
    return most;
}

TEST(ShippedBackgrounds, LoadAndKeepTheKitsTextsReadable) {
    const SDL_Color cyan{47, 235, 225, 255}, pale{216, 245, 241, 255}, red{244, 76, 91, 255};
    struct Case {
        const char *name;
        bool shows_red; // red texts are drawn on the red background only
    };
    const Case cases[] = {{"Zanto_UI_MainMenu_BG", false},
                          {"Zanto_UI_BG_blue", false},
                          {"Zanto_UI_BG_log", false},
                          {"Zanto_UI_BG_red", true}};
    for (const Case &c : cases) {
        const fs::path file = ROOT / "assets" / "images" / (std::string(c.name) + ".png");
        std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> picture(IMG_Load(file.c_str()),
                                                                         SDL_FreeSurface);
        ASSERT_TRUE(picture) << c.name << ": " << IMG_GetError();
        EXPECT_EQ(picture->w, 1024) << c.name;
        EXPECT_EQ(picture->h, 576) << c.name;
        // Normal text needs 4.5:1 against the brightest spot; red is only drawn large, 3:1.
        const double background = brightest(picture.get());
        EXPECT_GE(contrast(luminance(cyan), background), 4.5) << c.name;
        EXPECT_GE(contrast(luminance(pale), background), 4.5) << c.name;
        if (c.shows_red) {
            EXPECT_GE(contrast(luminance(red), background), 3.0) << c.name;
        }
    }
}

} // namespace
} // namespace zanto
