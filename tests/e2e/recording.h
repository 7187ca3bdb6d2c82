// What the disk audio driver recorded of a real run: signed 16-bit stereo at 44100 Hz. Tests
// measure its loudness on each side over a stretch of time, and find where a clip was spoken by
// normalised cross-correlation against the clip's own file.
#pragma once

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace zanto::testing {

inline constexpr int RECORDING_RATE = 44100;

struct Loudness {
    double left = 0.0; // root mean square of each side
    double right = 0.0;
};

// Where a clip sounds best in a recording, and how well.
struct ClipMatch {
    double seconds = 0.0;     // where the clip starts
    double correlation = 0.0; // 1 for the clip alone, near 0 where it is not
};

class Recording {
public:
    explicit Recording(const std::filesystem::path &raw_file) {
        std::ifstream file(raw_file, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(file)), {});
        samples_.resize(bytes.size() / sizeof(int16_t));
        std::memcpy(samples_.data(), bytes.data(), samples_.size() * sizeof(int16_t));
    }

    double seconds() const { return static_cast<double>(frames()) / RECORDING_RATE; }

    Loudness loudness(double from, double to) const {
        const auto [first, last] = frame_range(from, to);
        double left = 0.0;
        double right = 0.0;
        for (size_t i = first; i < last; ++i) {
            left += square(samples_[2 * i]);
            right += square(samples_[2 * i + 1]);
        }
        const double count = std::max<double>(1.0, static_cast<double>(last - first));
        return {std::sqrt(left / count), std::sqrt(right / count)};
    }

    // The best match of a mono clip starting between two times, compared on every fourth sample.
    ClipMatch find(const std::vector<float> &clip, double from, double to) const {
        constexpr size_t STEP = 4;
        const auto [first, last] = frame_range(from, to);
        double clip_energy = 0.0;
        for (size_t j = 0; j < clip.size(); j += STEP)
            clip_energy += square(clip[j]);
        ClipMatch best;
        for (size_t start = first; start < last && start + clip.size() <= frames(); start += STEP) {
            double product = 0.0;
            double energy = 0.0;
            for (size_t j = 0; j < clip.size(); j += STEP) {
                const double sample = mono(start + j);
                product += sample * clip[j];
                energy += square(sample);
            }
            const double correlation =
                energy > 0.0 ? product / std::sqrt(energy * clip_energy) : 0.0;
            if (correlation > best.correlation)
                best = {static_cast<double>(start) / RECORDING_RATE, correlation};
        }
        return best;
    }

private:
    static double square(double value) { return value * value; }
    size_t frames() const { return samples_.size() / 2; }
    double mono(size_t frame) const {
        return (samples_[2 * frame] + samples_[2 * frame + 1]) / 2.0;
    }
    std::pair<size_t, size_t> frame_range(double from, double to) const {
        const auto at = [this](double seconds) {
            return std::min(frames(), static_cast<size_t>(std::max(0.0, seconds) * RECORDING_RATE));
        };
        return {at(from), at(to)};
    }

    std::vector<int16_t> samples_; // left, right, left, right, ...
};

// A WAV file as mono samples at the recording's rate, through SDL's own converter.
inline std::vector<float> mono_clip(const std::filesystem::path &wav) {
    SDL_AudioSpec spec;
    Uint8 *buffer = nullptr;
    Uint32 length = 0;
    if (SDL_LoadWAV(wav.c_str(), &spec, &buffer, &length) == nullptr)
        throw std::runtime_error("cannot load " + wav.string() + ": " + SDL_GetError());
    SDL_AudioCVT convert;
    SDL_BuildAudioCVT(&convert, spec.format, spec.channels, spec.freq, AUDIO_S16SYS, 2,
                      RECORDING_RATE);
    std::vector<Uint8> data(static_cast<size_t>(length) * std::max(1, convert.len_mult));
    std::memcpy(data.data(), buffer, length);
    SDL_FreeWAV(buffer);
    convert.len = static_cast<int>(length);
    convert.buf = data.data();
    SDL_ConvertAudio(&convert);
    const auto *samples = reinterpret_cast<const int16_t *>(data.data());
    std::vector<float> clip(static_cast<size_t>(convert.len_cvt) / 4);
    for (size_t i = 0; i < clip.size(); ++i)
        clip[i] = (samples[2 * i] + samples[2 * i + 1]) / 2.0f;
    return clip;
}

} // namespace zanto::testing
