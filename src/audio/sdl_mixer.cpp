#include "audio/sdl_mixer.h"

#include "audio/clip_samples.h"
#include "audio/wav_stream.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace zanto {
namespace {

constexpr int STEREO = 2;
constexpr int LOOP_FOREVER = -1;
constexpr int PLAY_CHANNEL_ONCE = 0;
constexpr int PLAY_MUSIC_ONCE = 1;
constexpr double FULL_PANNING = 255.0;

// A clip's samples, decoded by the game and played by SDL2_mixer without a copy. Freeing the
// chunk also halts any channel still playing it, so it goes before the samples do.
class SdlClip final : public Clip {
public:
    SdlClip(std::string source, std::vector<std::uint8_t> samples)
        : Clip(std::move(source)), samples_(std::move(samples)),
          chunk_(Mix_QuickLoad_RAW(samples_.data(), Uint32(samples_.size()))) {}
    ~SdlClip() override { Mix_FreeChunk(chunk_); }

    // Null when SDL2_mixer would not take the samples.
    Mix_Chunk *chunk() const { return chunk_; }

private:
    std::vector<std::uint8_t> samples_; // 16-bit stereo at the output's rate
    Mix_Chunk *chunk_;                  // SDL2_mixer's view of the samples
};

Uint8 panning_level(double volume) {
    return static_cast<Uint8>(std::lround(std::clamp(volume, 0.0, 1.0) * FULL_PANNING));
}

} // namespace

SdlMixer::SdlMixer() {
    open_output();
}

SdlMixer::~SdlMixer() {
    if (!open_) {
        return;
    }
    Mix_HaltChannel(-1);
    release_music();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

double SdlMixer::buffer_latency_ms() {
    return 1000.0 * BUFFER_SAMPLES / FREQUENCY;
}

void SdlMixer::open_output() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return;
    }
    // No format changes allowed: SDL converts for the device, so the mixer always runs at
    // exactly 44100 Hz, 16-bit, stereo.
    if (Mix_OpenAudioDevice(FREQUENCY, AUDIO_S16SYS, STEREO, BUFFER_SAMPLES, nullptr, 0) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    Mix_AllocateChannels(CHANNEL_COUNT);
    open_ = true;
}

bool SdlMixer::usable(int channel) const {
    return open_ && channel >= 0 && channel < CHANNEL_COUNT;
}

void SdlMixer::apply_volume(int channel) {
    const StereoVolume &volume = volumes_[static_cast<std::size_t>(channel)];
    Mix_SetPanning(channel, panning_level(volume.left), panning_level(volume.right));
}

DecodedClip SdlMixer::decode(const std::string &path) {
    if (!open_) {
        return {nullptr, "the audio output is not open"};
    }
    SoundFile file(path);
    if (const std::string *known = failed_.reason(file)) {
        return {nullptr, *known};
    }
    ClipSamples samples =
        file.start_decoding() ? decode_clip(file, FREQUENCY) : ClipSamples{{}, file.error()};
    if (!samples.error.empty()) {
        failed_.remember(file, samples.error);
        return {nullptr, samples.error};
    }
    auto clip = std::make_shared<SdlClip>(path, std::move(samples.bytes));
    if (clip->chunk() == nullptr) {
        return {nullptr, path + ": " + Mix_GetError()};
    }
    return {clip, ""};
}

bool SdlMixer::play(int channel, const ClipHandle &clip, bool loop) {
    const auto *sdl_clip = dynamic_cast<const SdlClip *>(clip.get());
    if (!usable(channel) || sdl_clip == nullptr) {
        return false;
    }
    // Halting first makes SDL2_mixer drop the old clip's panning now; setting it again before
    // the start means even the first mixed buffer of the new clip is panned.
    Mix_HaltChannel(channel);
    apply_volume(channel);
    return Mix_PlayChannel(channel, sdl_clip->chunk(), loop ? LOOP_FOREVER : PLAY_CHANNEL_ONCE) ==
           channel;
}

void SdlMixer::stop(int channel) {
    if (usable(channel)) {
        Mix_HaltChannel(channel);
    }
}

bool SdlMixer::is_playing(int channel) const {
    return usable(channel) && Mix_Playing(channel);
}

void SdlMixer::set_volume(int channel, double left, double right) {
    if (channel < 0 || channel >= CHANNEL_COUNT) {
        return;
    }
    volumes_[static_cast<std::size_t>(channel)] = {std::clamp(left, 0.0, 1.0),
                                                   std::clamp(right, 0.0, 1.0)};
    if (open_) {
        apply_volume(channel);
    }
}

MusicStart SdlMixer::play_music(const std::string &path) {
    if (!open_) {
        return {false, "the audio output is not open"};
    }
    release_music();
    auto file = std::make_unique<SoundFile>(path);
    if (const std::string *known = failed_.reason(*file)) {
        return {false, *known};
    }
    if (!file->start_decoding()) {
        failed_.remember(*file, file->error());
        return {false, file->error()};
    }
    // The stream reads the file until the music is freed, and closes it then.
    music_ = Mix_LoadMUS_RW(open_wav_stream(std::move(file)), 1);
    if (music_ == nullptr) {
        return {false, path + ": " + Mix_GetError()};
    }
    if (Mix_PlayMusic(music_, PLAY_MUSIC_ONCE) != 0) {
        MusicStart failure{false, Mix_GetError()};
        release_music();
        return failure;
    }
    return {true, ""};
}

void SdlMixer::pause_music() {
    if (music_playing()) {
        Mix_PauseMusic();
        music_paused_ = true;
    }
}

void SdlMixer::resume_music() {
    if (music_paused_) {
        Mix_ResumeMusic();
        music_paused_ = false;
    }
}

void SdlMixer::stop_music() {
    if (open_) {
        release_music();
    }
}

bool SdlMixer::music_playing() const {
    return open_ && music_ != nullptr && !music_paused_ && Mix_PlayingMusic();
}

bool SdlMixer::music_paused() const {
    return open_ && music_ != nullptr && music_paused_ && Mix_PlayingMusic();
}

namespace {

// SDL_mixer answers a negative number when it cannot tell.
std::optional<double> known_seconds(double seconds) {
    return seconds >= 0.0 ? std::optional<double>(seconds) : std::nullopt;
}

} // namespace

std::optional<double> SdlMixer::music_duration() const {
    if (!open_ || music_ == nullptr)
        return std::nullopt;
    return known_seconds(Mix_MusicDuration(music_));
}

std::optional<double> SdlMixer::music_position() const {
    if (!open_ || music_ == nullptr)
        return std::nullopt;
    return known_seconds(Mix_GetMusicPosition(music_));
}

void SdlMixer::release_music() {
    Mix_HaltMusic();
    music_paused_ = false;
    if (music_ != nullptr) {
        Mix_FreeMusic(music_);
        music_ = nullptr;
    }
}

void SdlMixer::set_music_volume(double volume) {
    if (open_) {
        Mix_VolumeMusic(
            static_cast<int>(std::lround(std::clamp(volume, 0.0, 1.0) * MIX_MAX_VOLUME)));
    }
}

} // namespace zanto
