// The real sound device, through SDL2_mixer: 44100 Hz stereo, eight channels and one music
// stream. Sound files are decoded by libsndfile after the checks of SoundFile; SDL2_mixer is
// handed only samples, or a WAV stream whose header the game writes. A file that failed is not
// decoded again until it changes. Each channel's left/right volume is kept and re-applied
// whenever a clip starts, because SDL2_mixer forgets a channel's panning when its clip ends or
// is replaced.
#pragma once

#include "audio/failed_sounds.h"
#include "audio/mixer.h"

#include <array>

struct _Mix_Music;

namespace zanto {

class SdlMixer final : public Mixer {
public:
    static constexpr int FREQUENCY = 44100;
    // Samples per mixing buffer: small, so a key press is heard about a hundredth of a second
    // later, yet large enough not to stutter on a busy machine.
    static constexpr int BUFFER_SAMPLES = 512;

    // Opens the default audio output (SDL's audio subsystem is started here if needed).
    // When it cannot be opened the mixer stays closed and silent; nothing is reported.
    SdlMixer();
    // Stops every sound and closes the output. Destroy the mixer before SDL_Quit.
    ~SdlMixer() override;
    SdlMixer(const SdlMixer &) = delete;
    SdlMixer &operator=(const SdlMixer &) = delete;

    // How long one mixing buffer plays, in milliseconds: the mixer's share of the delay
    // between starting a clip and hearing it.
    static double buffer_latency_ms();

    bool is_open() const override { return open_; }

    DecodedClip decode(const std::string &path) override;
    bool play(int channel, const ClipHandle &clip, bool loop) override;
    void stop(int channel) override;
    bool is_playing(int channel) const override;
    void set_volume(int channel, double left, double right) override;

    MusicStart play_music(const std::string &path) override;
    void pause_music() override;
    void resume_music() override;
    void stop_music() override;
    bool music_playing() const override;
    bool music_paused() const override;
    std::optional<double> music_duration() const override;
    std::optional<double> music_position() const override;
    void set_music_volume(double volume) override;

private:
    struct StereoVolume {
        double left = 1.0;
        double right = 1.0;
    };

    bool usable(int channel) const;
    void apply_volume(int channel);
    void open_output();
    void release_music();

    bool open_ = false;                               // the output is open
    std::array<StereoVolume, CHANNEL_COUNT> volumes_; // what each channel was last set to
    _Mix_Music *music_ = nullptr;                     // the loaded music stream, if any
    bool music_paused_ = false;                       // pause_music held the stream
    FailedSounds failed_;                             // files that would not decode
};

} // namespace zanto
