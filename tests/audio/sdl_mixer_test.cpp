// The real mixer on SDL's disk audio driver: the mixed stereo output lands in a file, which
// shows what a listener would hear on each side. The driver runs without delay, so the tests
// wait only as long as the machine takes to mix, never for the sound's real duration.
#include "audio/access_audio.h"
#include "audio/gain_mixer.h"
#include "audio/sdl_mixer.h"
#include "engine/content.h"
#include "support/wav_bytes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <numbers>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace zanto::testing {
namespace {

namespace fs = std::filesystem;

constexpr double BYTES_PER_SECOND = 44100.0 * 2 * 2; // 16-bit stereo
constexpr auto WAIT_LIMIT = std::chrono::seconds(5);

struct StereoEnergy {
    double left = 0.0;
    double right = 0.0;
};

// A folder of its own under the system's temporary folder, removed afterwards.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "zanto-audio-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempFolder() { fs::remove_all(path_); }
    std::string file(const std::string &name) const { return (path_ / name).string(); }

private:
    fs::path path_;
};

constexpr int TONE_RATE = 44100;
constexpr double TONE_HZ = 440.0;
constexpr double HALF_SCALE = 16383.0;

template <typename T> void put(std::ofstream &file, T value) {
    file.write(reinterpret_cast<const char *>(&value), sizeof value);
}

// A mono 16-bit WAV file holding a sine tone at half scale.
std::string make_tone(const TempFolder &folder, const std::string &name, double seconds) {
    const std::string path = folder.file(name);
    const auto samples = static_cast<std::uint32_t>(seconds * TONE_RATE);
    const std::uint32_t data_bytes = samples * 2;
    std::ofstream file(path, std::ios::binary);
    file.write("RIFF", 4);
    put<std::uint32_t>(file, 36 + data_bytes);
    file.write("WAVEfmt ", 8);
    put<std::uint32_t>(file, 16);            // format chunk size
    put<std::uint16_t>(file, 1);             // PCM
    put<std::uint16_t>(file, 1);             // mono
    put<std::uint32_t>(file, TONE_RATE);     // frames per second
    put<std::uint32_t>(file, TONE_RATE * 2); // bytes per second
    put<std::uint16_t>(file, 2);             // bytes per frame
    put<std::uint16_t>(file, 16);            // bits per sample
    file.write("data", 4);
    put<std::uint32_t>(file, data_bytes);
    for (std::uint32_t i = 0; i < samples; ++i) {
        put(file, static_cast<std::int16_t>(
                      HALF_SCALE * std::sin(2 * std::numbers::pi * TONE_HZ * i / TONE_RATE)));
    }
    return path;
}

// The same tone made by sox, in the file type its name gives, with extra options for sox
// (channels, sample encoding).
std::string make_sox_tone(const TempFolder &folder, const std::string &name, double seconds,
                          const std::string &options = "-c 1") {
    const std::string path = folder.file(name);
    const std::string command = "sox -q -n -r 44100 " + options + " '" + path + "' synth " +
                                std::to_string(seconds) + " sine 440 vol 0.5";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return path;
}

std::string make_mp3_tone(const TempFolder &folder, const std::string &name, double seconds) {
    return make_sox_tone(folder, name, seconds);
}

// Waits until the condition holds; false when it never did within the limit.
bool wait_for(const std::function<bool()> &condition) {
    const auto deadline = std::chrono::steady_clock::now() + WAIT_LIMIT;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Holds the open output's mixing while alive, so that what a test sets up meanwhile cannot
// play out before it is checked; the device writes silence in the meantime.
class HeldOutput {
public:
    HeldOutput() : device_(playing_device()) { SDL_PauseAudioDevice(device_, 1); }
    ~HeldOutput() { SDL_PauseAudioDevice(device_, 0); }
    HeldOutput(const HeldOutput &) = delete;
    HeldOutput &operator=(const HeldOutput &) = delete;

private:
    static SDL_AudioDeviceID playing_device() {
        constexpr SDL_AudioDeviceID MAX_DEVICE_ID = 16;
        for (SDL_AudioDeviceID id = 1; id <= MAX_DEVICE_ID; ++id) {
            if (SDL_GetAudioDeviceStatus(id) == SDL_AUDIO_PLAYING) {
                return id;
            }
        }
        ADD_FAILURE() << "no audio device is playing";
        return 0;
    }

    SDL_AudioDeviceID device_; // the mixer's output device
};

class DiskAudio : public ::testing::Test {
protected:
    DiskAudio() {
        ::setenv("SDL_AUDIODRIVER", "disk", 1);
        ::setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
        ::setenv("SDL_DISKAUDIODELAY", "0", 1);
        mixer.emplace();
    }

    // Lets the device mix at least this many more seconds of output.
    void let_mix(double seconds) {
        const auto target =
            written_bytes() + static_cast<std::uintmax_t>(seconds * BYTES_PER_SECOND);
        ASSERT_TRUE(wait_for([&] { return written_bytes() >= target; }));
    }

    // Closes the output and sums the squared samples of each side of everything it played.
    StereoEnergy close_and_measure() {
        mixer.reset();
        std::ifstream file(output, std::ios::binary);
        const std::vector<char> bytes{std::istreambuf_iterator<char>(file), {}};
        std::vector<std::int16_t> samples(bytes.size() / sizeof(std::int16_t));
        std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(std::int16_t));
        StereoEnergy energy;
        for (std::size_t i = 0; i + 1 < samples.size(); i += 2) {
            energy.left += double(samples[i]) * samples[i];
            energy.right += double(samples[i + 1]) * samples[i + 1];
        }
        return energy;
    }

    std::uintmax_t written_bytes() const {
        std::error_code ignored;
        const auto size = fs::file_size(output, ignored);
        return ignored ? 0 : size;
    }

    TempFolder folder;
    std::string output = folder.file("output.raw");
    std::optional<SdlMixer> mixer;
};

using GuideToneOnDisk = DiskAudio;

// The horizontal guide alone, following a signal 140 px to one side of the receiver: the near
// side plays at 0.275 and the far side at 0.165, an amplitude ratio of 0.6.
TEST_F(GuideToneOnDisk, IsLouderOnTheSideWhereTheSignalLies) {
    for (const int side : {-1, +1}) {
        SCOPED_TRACE(side < 0 ? "signal to the left" : "signal to the right");
        ASSERT_TRUE(mixer->is_open());
        const std::string tone = make_tone(folder, "horizlock.wav", 0.25);
        const auto resolve = [&](const std::string &reference) -> std::optional<std::string> {
            return reference == "horizlock" ? std::optional(tone) : std::nullopt;
        };
        std::uint64_t now_ms = 0;
        AccessAudio access(*mixer, resolve, [&] { return now_ms; });

        for (int frame = 0; frame < 5; ++frame, now_ms += 16) {
            access.update_guides({512, 288}, {{1, {512 + side * 140, 288}}}, true);
            let_mix(0.1);
        }
        const StereoEnergy energy = close_and_measure();

        const double near = side < 0 ? energy.left : energy.right;
        const double far = side < 0 ? energy.right : energy.left;
        ASSERT_GT(far, 0.0);
        EXPECT_NEAR(std::sqrt(far / near), 0.6, 0.02);

        mixer.emplace();
    }
}

// Root mean square of both sides of the recorded output between two times.
double recorded_level(const std::string &raw_file, double from, double to) {
    std::ifstream file(raw_file, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(file), {}};
    const auto *samples = reinterpret_cast<const std::int16_t *>(bytes.data());
    const auto first = static_cast<std::size_t>(from * BYTES_PER_SECOND / 2);
    const auto last = std::min(static_cast<std::size_t>(to * BYTES_PER_SECOND / 2),
                               bytes.size() / sizeof(std::int16_t));
    double sum = 0.0;
    for (std::size_t i = first; i < last; ++i)
        sum += double(samples[i]) * samples[i];
    return std::sqrt(sum / double(std::max<std::size_t>(1, last - first)));
}

double decibels(double ratio) {
    return 20.0 * std::log10(ratio);
}

// The length of a WAV file's sound.
double wav_seconds(const std::string &file) {
    SDL_AudioSpec spec{};
    Uint8 *buffer = nullptr;
    Uint32 length = 0;
    if (SDL_LoadWAV(file.c_str(), &spec, &buffer, &length) == nullptr)
        return 0.0;
    SDL_FreeWAV(buffer);
    const double frame_bytes = spec.channels * SDL_AUDIO_BITSIZE(spec.format) / 8.0;
    return length / frame_bytes / spec.freq;
}

// The audio device the mixer plays through.
SDL_AudioDeviceID output_device() {
    constexpr SDL_AudioDeviceID MAX_DEVICE_ID = 16;
    for (SDL_AudioDeviceID id = 1; id <= MAX_DEVICE_ID; ++id) {
        if (SDL_GetAudioDeviceStatus(id) == SDL_AUDIO_PLAYING)
            return id;
    }
    return 0;
}

// The guide tone at its loudest, then with the guides' volume set to 40 %: the recorded level
// falls to 0.4 of what it was, on the clip that is already looping.
TEST_F(GuideToneOnDisk, FollowsTheGuidesVolumeAtOnce) {
    mixer.reset();
    const std::string tone = make_tone(folder, "horizlock.wav", 0.25);
    const auto resolve = [&](const std::string &reference) -> std::optional<std::string> {
        return reference == "horizlock" ? std::optional(tone) : std::nullopt;
    };
    double full_until = 0.0, low_from = 0.0, low_until = 0.0; // seconds into the recording
    {
        GainMixer gained(std::make_unique<SdlMixer>());
        ASSERT_TRUE(gained.is_open());
        AccessAudio access(gained, resolve, [] { return std::uint64_t{0}; });
        const auto play_for = [&](double seconds) {
            access.update_guides({512, 288}, {{1, {512, 288}}}, true);
            let_mix(seconds);
            return static_cast<double>(written_bytes()) / BYTES_PER_SECOND;
        };
        full_until = play_for(0.5);
        gained.set_gain(AccessAudio::HORIZONTAL_CHANNEL, 0.4);
        low_from = play_for(0.1);
        low_until = play_for(0.5);
    } // the output is closed: the recording ends here

    const double full = recorded_level(output, full_until - 0.3, full_until);
    const double low = recorded_level(output, low_from, low_until);
    ASSERT_GT(full, 0.0);
    EXPECT_NEAR(low / full, 0.4, 0.02) << "full " << full << ", at 40 % " << low;
}

using VoiceOverTheFieldOnDisk = DiskAudio;

// The shipped clips with the receiver on a signal: the guides, the ambient loop and the
// proximity noise at their loudest, then a name spoken over them. The name's own level is what
// the mix gains while it speaks; it must stand 10 dB above the loops it is heard over.
TEST_F(VoiceOverTheFieldOnDisk, ANameStandsTenDecibelsAboveTheGuides) {
    const fs::path root = ZANTO_SOURCE_DATA_ROOT;
    const MediaManifest manifest = load_media_manifest(root / "data" / "media_manifest.json");
    const auto resolve = [&](const std::string &reference) -> std::optional<std::string> {
        const auto file = resolve_audio(manifest, root, reference);
        return file ? std::optional(file->string()) : std::nullopt;
    };
    std::uint64_t now_ms = 0;
    AccessAudio access(*mixer, resolve, [&] { return now_ms; });
    const std::vector<GuideNode> on_signal{{1, {512, 288}}};
    const auto frame = [&] {
        access.update_guides({512, 288}, on_signal, true);
        access.update_environment({512, 288}, on_signal, true);
        access.update_voice();
        now_ms += 16;
    };
    const auto seconds_written = [&] { return double(written_bytes()) / BYTES_PER_SECOND; };

    frame();
    let_mix(1.0);
    // The output waits while the name starts, so the file's length marks where it begins.
    SDL_LockAudioDevice(output_device());
    const double spoken_from = seconds_written();
    access.speak({"luigi"});
    SDL_UnlockAudioDevice(output_device());
    const double loops_until = spoken_from;
    const double spoken_until = spoken_from + wav_seconds(*resolve("luigi"));
    while (seconds_written() < spoken_until + 0.5) {
        frame();
        let_mix(0.05);
    }
    mixer.reset();

    const double loops = recorded_level(output, loops_until - 0.6, loops_until - 0.1);
    const double ducked = loops * AccessAudio::VOICE_DUCK_GAIN;
    const double mix = recorded_level(output, spoken_from + 0.05, spoken_until - 0.1);
    ASSERT_GT(mix, ducked);
    const double voice = std::sqrt(mix * mix - ducked * ducked);
    RecordProperty("voice_over_ducked_loops_db", std::to_string(decibels(voice / ducked)));
    RecordProperty("voice_over_full_loops_db", std::to_string(decibels(voice / loops)));
    std::printf("loops %.0f rms, voice %.0f rms: %.1f dB over the ducked loops, %.1f dB over the "
                "loops at full volume\n",
                loops, voice, decibels(voice / ducked), decibels(voice / loops));
    EXPECT_GE(decibels(voice / ducked), 10.0);
}

using ChannelVolume = DiskAudio;

TEST_F(ChannelVolume, StaysWhenAClipIsReplacedOrHasEnded) {
    const ClipHandle blip = mixer->decode(make_tone(folder, "blip.wav", 0.05)).clip;
    ASSERT_NE(blip, nullptr);
    mixer->set_volume(3, 1.0, 0.0);

    {
        const HeldOutput held;
        ASSERT_TRUE(mixer->play(3, blip, false));
        ASSERT_TRUE(mixer->play(3, blip, false)) << "replaces the clip still playing";
    }
    ASSERT_TRUE(wait_for([&] { return !mixer->is_playing(3); }));
    ASSERT_TRUE(mixer->play(3, blip, false)) << "after the clip has ended";
    ASSERT_TRUE(wait_for([&] { return !mixer->is_playing(3); }));
    const StereoEnergy energy = close_and_measure();

    EXPECT_GT(energy.left, 0.0);
    EXPECT_EQ(energy.right, 0.0);
}

TEST_F(ChannelVolume, LoopsUntilStopped) {
    const ClipHandle blip = mixer->decode(make_tone(folder, "blip.wav", 0.05)).clip;
    ASSERT_TRUE(mixer->play(6, blip, true));
    let_mix(0.2);
    EXPECT_TRUE(mixer->is_playing(6));
    mixer->stop(6);
    EXPECT_FALSE(mixer->is_playing(6));
}

using Decoding = DiskAudio;

TEST_F(Decoding, ReadsMp3AndWavAndFailsQuietlyOnAnythingElse) {
    const std::string not_audio = folder.file("notes.txt");
    std::ofstream(not_audio) << "not a sound";

    EXPECT_NE(mixer->decode(make_tone(folder, "tone.wav", 0.1)).clip, nullptr);
    const ClipHandle mp3 = mixer->decode(make_mp3_tone(folder, "tone.mp3", 0.1)).clip;
    ASSERT_NE(mp3, nullptr);
    EXPECT_EQ(mp3->source(), folder.file("tone.mp3"));
    EXPECT_EQ(mixer->decode(not_audio).clip, nullptr);
    EXPECT_EQ(mixer->decode(folder.file("absent.wav")).clip, nullptr);
}

// The shipped clips hold 32-bit float samples, which the mixer keeps as 16-bit ones in a
// buffer of their own size: such a clip still plays whole, as loud as the same tone stored as
// 16-bit samples.
TEST_F(Decoding, FloatClipsPlayWholeAndAsLoudAsSixteenBitOnes) {
    std::vector<double> energies;
    for (const char *encoding : {"-e floating-point -b 32", "-e signed-integer -b 16"}) {
        SCOPED_TRACE(encoding);
        const ClipHandle clip =
            mixer->decode(make_sox_tone(folder, "tone.wav", 0.3, std::string{"-c 2 "} + encoding))
                .clip;
        ASSERT_NE(clip, nullptr);
        ASSERT_TRUE(mixer->play(2, clip, false));
        ASSERT_TRUE(wait_for([&] { return !mixer->is_playing(2); }));
        const StereoEnergy energy = close_and_measure();
        EXPECT_NEAR(energy.left / energy.right, 1.0, 1e-3) << "sox dithers each side on its own";
        energies.push_back(energy.left);
        mixer.emplace();
    }
    ASSERT_GT(energies[1], 0.0);
    EXPECT_NEAR(energies[0] / energies[1], 1.0, 0.01);
}

using MusicStream = DiskAudio;

TEST_F(MusicStream, APausedStreamIsNotPlayingAndEndsOnlyAfterResuming) {
    const std::string track = make_mp3_tone(folder, "track.mp3", 0.2);
    {
        const HeldOutput held;
        ASSERT_TRUE(mixer->play_music(track).started);
        EXPECT_TRUE(mixer->music_playing());
        mixer->pause_music();
        EXPECT_FALSE(mixer->music_playing());
        EXPECT_TRUE(mixer->music_paused());
    }
    let_mix(0.5); // longer than the track
    EXPECT_TRUE(mixer->music_paused());

    mixer->resume_music();
    EXPECT_TRUE(mixer->music_playing());
    EXPECT_FALSE(mixer->music_paused());
    EXPECT_TRUE(wait_for([&] { return !mixer->music_playing(); }));
    EXPECT_FALSE(mixer->music_paused());
}

TEST_F(MusicStream, AStreamStoppedWhilePausedLeavesTheNextOneFreeToPlay) {
    const std::string track = make_tone(folder, "track.wav", 0.2);
    {
        const HeldOutput held;
        ASSERT_TRUE(mixer->play_music(track).started);
        mixer->pause_music();
        ASSERT_TRUE(mixer->music_paused());
        mixer->stop_music();
        EXPECT_FALSE(mixer->music_playing());
        EXPECT_FALSE(mixer->music_paused());
    }

    ASSERT_TRUE(mixer->play_music(track).started);
    EXPECT_TRUE(mixer->music_playing());
    EXPECT_TRUE(wait_for([&] { return !mixer->music_playing(); })) << "the stream plays out";
    EXPECT_GT(close_and_measure().left, 0.0);
}

TEST_F(MusicStream, AFileThatCannotBeLoadedReportsTheMixersReason) {
    const MusicStart start = mixer->play_music(folder.file("absent.mp3"));
    EXPECT_FALSE(start.started);
    EXPECT_FALSE(start.error.empty());
    EXPECT_FALSE(mixer->music_playing());
}

// A named pipe without a writer would block a plain open() forever and /dev/zero never ends:
// neither is read, as a clip or as music. The alarm ends the test program should one block.
TEST_F(MusicStream, OnlyRegularFilesAreOpened) {
    const std::string pipe = folder.file("pipe.mp3");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const std::string endless = folder.file("endless.wav");
    std::filesystem::create_symlink("/dev/zero", endless);
    alarm(10);
    for (const std::string &path : {pipe, endless}) {
        EXPECT_EQ(mixer->decode(path).clip, nullptr) << path;
        const MusicStart start = mixer->play_music(path);
        EXPECT_FALSE(start.started) << path;
        EXPECT_EQ(start.error, path + " is not a regular file");
    }
    alarm(0);
}

using HostileFiles = DiskAudio;

// The WAV whose loop lies far beyond its samples is an ordinary sound to the game: its loop is
// not followed, and its 4,000 bytes of silence play out. The one without channels is refused,
// naming the file. Afterwards the mixer plays a good tone as before.
TEST_F(HostileFiles, TheWavsThatCrashedTheMixerPlayOrAreRefused) {
    const std::string loop = folder.file("loop.wav");
    std::ofstream(loop, std::ios::binary) << testing::wav_with_loop_beyond_its_end();
    const std::string no_channels = folder.file("no-channels.wav");
    std::ofstream(no_channels, std::ios::binary) << testing::wav_without_channels();

    const DecodedClip clip = mixer->decode(loop);
    ASSERT_NE(clip.clip, nullptr) << clip.error;
    ASSERT_TRUE(mixer->play(2, clip.clip, false));
    ASSERT_TRUE(mixer->play_music(loop).started);
    EXPECT_TRUE(wait_for([&] { return !mixer->music_playing() && !mixer->is_playing(2); }));

    const DecodedClip refused = mixer->decode(no_channels);
    EXPECT_EQ(refused.clip, nullptr);
    EXPECT_THAT(refused.error, ::testing::StartsWith(no_channels + ": "));
    const MusicStart start = mixer->play_music(no_channels);
    EXPECT_FALSE(start.started);
    EXPECT_EQ(start.error, refused.error);

    ASSERT_TRUE(mixer->play_music(make_tone(folder, "tone.wav", 0.1)).started);
    EXPECT_TRUE(wait_for([&] { return !mixer->music_playing(); }));
    EXPECT_GT(close_and_measure().left, 0.0);
}

// Damaged files of every container: each is refused with a reason naming it, or plays what
// could be decoded; none crashes, hangs or (in the sanitizer build) leaks.
TEST_F(HostileFiles, DamagedFilesAreRefusedOrPlayWhatDecodes) {
    std::vector<std::string> damaged;
    for (const char *name : {"tone.flac", "tone.mp3", "tone.wav"}) {
        std::ifstream whole(make_sox_tone(folder, name, 0.5), std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(whole), {}};
        for (const std::size_t keep : {std::size_t(60), bytes.size() / 3}) {
            damaged.push_back(folder.file(std::to_string(keep) + "-" + name));
            std::ofstream(damaged.back(), std::ios::binary) << bytes.substr(0, keep);
        }
        std::string scrambled = bytes;
        for (std::size_t i = 64; i < scrambled.size(); i += 7) {
            scrambled[i] = char(scrambled[i] * 31 + 5);
        }
        damaged.push_back(folder.file("scrambled-" + std::string(name)));
        std::ofstream(damaged.back(), std::ios::binary) << scrambled;
    }
    for (const std::string &path : damaged) {
        SCOPED_TRACE(path);
        const DecodedClip clip = mixer->decode(path);
        if (clip.clip == nullptr) {
            EXPECT_THAT(clip.error, ::testing::StartsWith(path + ": "));
        }
        const MusicStart start = mixer->play_music(path);
        if (!start.started) {
            EXPECT_THAT(start.error, ::testing::StartsWith(path + ": "));
        }
        EXPECT_TRUE(wait_for([&] { return !mixer->music_playing(); }));
    }
}

// A file rewritten in place with a good sound, its size and time of change kept, still counts
// as the file that failed; once its time of change moves, it is decoded again.
TEST_F(HostileFiles, AFileThatFailedIsNotDecodedAgainUntilItChanges) {
    testing::WavLayout good;
    testing::WavLayout bad = good;
    bad.channels = 0;
    for (const bool as_music : {false, true}) {
        SCOPED_TRACE(as_music ? "music" : "clip");
        const std::string path = folder.file(as_music ? "music.wav" : "clip.wav");
        std::ofstream(path, std::ios::binary) << testing::wav_bytes(bad);
        const auto decodes = [&] {
            return as_music ? mixer->play_music(path).started : mixer->decode(path).clip != nullptr;
        };
        ASSERT_FALSE(decodes());

        const auto changed = fs::last_write_time(path);
        std::fstream(path, std::ios::binary | std::ios::in | std::ios::out)
            << testing::wav_bytes(good);
        fs::last_write_time(path, changed);
        EXPECT_FALSE(decodes()) << "the same stamp: the failure is remembered";

        fs::last_write_time(path, changed + std::chrono::seconds(1));
        EXPECT_TRUE(decodes());
        mixer->stop_music();
    }
}

TEST(WithoutAudioDevice, TheMixerStaysClosedAndSilent) {
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    TempFolder folder;
    const std::string tone = make_tone(folder, "tone.wav", 0.1);
    SdlMixer mixer;

    EXPECT_FALSE(mixer.is_open());
    EXPECT_EQ(mixer.decode(tone).clip, nullptr);
    mixer.set_volume(2, 0.5, 0.5);
    EXPECT_FALSE(mixer.is_playing(2));
    const MusicStart start = mixer.play_music(tone);
    EXPECT_FALSE(start.started);
    EXPECT_FALSE(start.error.empty());
    mixer.pause_music();
    mixer.resume_music();
    mixer.stop_music();
    EXPECT_FALSE(mixer.music_playing());
    EXPECT_FALSE(mixer.music_paused());
}

} // namespace
} // namespace zanto::testing
