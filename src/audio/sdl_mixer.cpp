#include "audio/sdl_mixer.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zanto {
namespace {

constexpr int STEREO = 2;
constexpr int LOOP_FOREVER = -1;
constexpr int PLAY_CHANNEL_ONCE = 0;
constexpr int PLAY_MUSIC_ONCE = 1;
constexpr double FULL_PANNING = 255.0;

// A clip decoded by SDL2_mixer; freeing it also halts any channel still playing it.
class SdlClip final : public Clip {
public:
    SdlClip(std::string source, Mix_Chunk *chunk) : Clip(std::move(source)), chunk_(chunk) {}
    ~SdlClip() override { Mix_FreeChunk(chunk_); }

    Mix_Chunk *chunk() const { return chunk_; }

private:
    Mix_Chunk *chunk_; // owned decoded samples
};

// Opens a sound file for SDL only when it is a regular file, without waiting for a writer: a
// named pipe would block the frame loop forever and a device would never end. Null otherwise,
// with SDL's error saying why.
SDL_RWops *open_sound_file(const std::string &path) {
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        SDL_SetError("%s: %s", path.c_str(), std::strerror(errno));
        return nullptr;
    }
    struct stat status {};
    FILE *stream = nullptr;
    if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode))
        stream = fdopen(fd, "rb");
    if (stream == nullptr) {
        close(fd);
        SDL_SetError("%s is not a regular file", path.c_str());
        return nullptr;
    }
    SDL_RWops *file = SDL_RWFromFP(stream, SDL_TRUE);
    if (file == nullptr)
        fclose(stream);
    return file;
}

// SDL2_mixer converts a clip to the output's format inside the buffer it read the file into, and
// keeps that buffer: a clip of 32-bit samples played as 16-bit ones leaves half of it unused for
// as long as the clip is kept. Shrinking it to the samples gives that half back.
void release_unused_samples(Mix_Chunk &chunk) {
    if (chunk.allocated == 0 || chunk.alen == 0) {
        return;
    }
    if (auto *samples = static_cast<Uint8 *>(SDL_realloc(chunk.abuf, chunk.alen))) {
        chunk.abuf = samples;
    }
}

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

ClipHandle SdlMixer::decode(const std::string &path) {
    if (!open_) {
        return nullptr;
    }
    // The file is opened and closed here rather than by Mix_LoadWAV: SDL2_mixer 2.6 leaks the
    // file handle when it does not recognise the format, and failed loads are retried often.
    SDL_RWops *file = open_sound_file(path);
    if (file == nullptr) {
        return nullptr;
    }
    Mix_Chunk *chunk = Mix_LoadWAV_RW(file, 0);
    SDL_RWclose(file);
    if (chunk == nullptr) {
        return nullptr;
    }
    release_unused_samples(*chunk);
    return std::make_shared<SdlClip>(path, chunk);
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
    SDL_RWops *file = open_sound_file(path);
    if (file == nullptr) {
        return {false, SDL_GetError()};
    }
    music_ = Mix_LoadMUS_RW(file, 1); // the stream reads the file until the music is freed
    if (music_ == nullptr) {
        return {false, Mix_GetError()};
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

} // namespace zanto
