/*
 * Stores the game's last volumes and a gain per channel, and sends their product to the mixer
 * behind. Example: a game volume of 0.4 under a gain of 0.5 reaches the output as 0.2.
 */
#include "audio/gain_mixer.h"

#include <algorithm>

namespace zanto {

GainMixer::GainMixer(std::unique_ptr<Mixer> output) : output_(std::move(output)) {}

void GainMixer::set_gain(int number, double gain) {
    gain = std::clamp(gain, 0.0, 1.0);
    // An unchanged gain sends nothing; a changed one is applied at once with the stored volumes.
    if (channel(number).gain == gain)
        return;
    channel(number).gain = gain;
    apply(number);
}

void GainMixer::set_music_gain(double gain) {
    gain = std::clamp(gain, 0.0, 1.0);
    if (music_gain_ == gain)
        return;
    music_gain_ = gain;
    output_->set_music_volume(music_volume_ * music_gain_);
}

void GainMixer::set_volume(int number, double left, double right) {
    channel(number).left = left;
    channel(number).right = right;
    apply(number);
}

void GainMixer::set_music_volume(double volume) {
    music_volume_ = volume;
    output_->set_music_volume(music_volume_ * music_gain_);
}

void GainMixer::apply(int number) {
    const Channel &each = channel(number);
    output_->set_volume(number, each.left * each.gain, each.right * each.gain);
}

} // namespace zanto
