// A mixer in front of another that turns each channel and the music stream down by a gain of
// its own: the player's volume settings. The game sets its volumes as ever; what reaches the
// mixer behind is that volume times the channel's gain, and a gain that changes is heard at
// once, on a clip already sounding too.
#pragma once

#include "audio/mixer.h"

#include <array>
#include <memory>

namespace zanto {

class GainMixer final : public Mixer {
public:
    explicit GainMixer(std::unique_ptr<Mixer> output);

    // Sets a channel's gain (0.0 to 1.0), applied now and to every volume set after.
    void set_gain(int channel, double gain);
    // Sets the music stream's gain (0.0 to 1.0) in the same way.
    void set_music_gain(double gain);

    bool is_open() const override { return output_->is_open(); }
    DecodedClip decode(const std::string &path) override { return output_->decode(path); }
    bool play(int channel, const ClipHandle &clip, bool loop) override {
        return output_->play(channel, clip, loop);
    }
    void stop(int channel) override { output_->stop(channel); }
    bool is_playing(int channel) const override { return output_->is_playing(channel); }
    void set_volume(int channel, double left, double right) override;

    MusicStart play_music(const std::string &path) override { return output_->play_music(path); }
    void pause_music() override { output_->pause_music(); }
    void resume_music() override { output_->resume_music(); }
    void stop_music() override { output_->stop_music(); }
    bool music_playing() const override { return output_->music_playing(); }
    bool music_paused() const override { return output_->music_paused(); }
    std::optional<double> music_duration() const override { return output_->music_duration(); }
    std::optional<double> music_position() const override { return output_->music_position(); }
    void set_music_volume(double volume) override;

private:
    struct Channel {
        double left = 1.0, right = 1.0; // the volume the game set last
        double gain = 1.0;
    };

    Channel &channel(int number) { return channels_.at(static_cast<size_t>(number)); }
    void apply(int number);

    std::unique_ptr<Mixer> output_;                 // the mixer behind, which sounds
    std::array<Channel, CHANNEL_COUNT> channels_{}; // each channel's volume and gain
    double music_volume_ = 1.0;                     // the music volume the game set last
    double music_gain_ = 1.0;
};

} // namespace zanto
