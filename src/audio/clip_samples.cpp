#include "audio/clip_samples.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace zanto {
namespace {

constexpr int OUTPUT_CHANNELS = 2;
constexpr std::size_t OUTPUT_FRAME_BYTES = OUTPUT_CHANNELS * sizeof(std::int16_t);
constexpr std::size_t BLOCK_FRAMES = 4096;
// Silence put behind a clip so that the converter gives out all of it.
constexpr std::size_t FLUSH_PADDING_FRAMES = 4096;

struct StreamFree {
    void operator()(SDL_AudioStream *stream) const { SDL_FreeAudioStream(stream); }
};
using AudioStream = std::unique_ptr<SDL_AudioStream, StreamFree>;

std::string too_long(const SoundFile &file) {
    return file.path() + ": longer than the " + std::to_string(CLIP_LIMIT_SECONDS) +
           " seconds a clip may last";
}

std::string conversion_failed(const SoundFile &file) {
    return file.path() + ": " + SDL_GetError();
}

// Moves what the converter has ready to the end of the clip.
bool take_converted(SDL_AudioStream &stream, std::vector<std::uint8_t> &bytes) {
    const int ready = SDL_AudioStreamAvailable(&stream);
    if (ready <= 0) {
        return ready == 0;
    }
    const std::size_t end = bytes.size();
    bytes.resize(end + std::size_t(ready));
    return SDL_AudioStreamGet(&stream, bytes.data() + end, ready) == ready;
}

// Converts the samples and moves what the converter has ready to the end of the clip.
bool convert(SDL_AudioStream &converter, const std::vector<std::int16_t> &samples,
             std::size_t count, std::vector<std::uint8_t> &bytes) {
    const auto size = int(count * sizeof(std::int16_t));
    return SDL_AudioStreamPut(&converter, samples.data(), size) == 0 &&
           take_converted(converter, bytes);
}

// SDL 2.26's converter keeps the last few hundred frames back even when it is flushed: a
// stretch of silence behind the clip pushes them out, and the clip is then cut back to the
// length its frames make at the output's rate.
bool finish_conversion(SDL_AudioStream &converter, int channels, std::vector<std::uint8_t> &bytes) {
    const std::vector<std::int16_t> silence(FLUSH_PADDING_FRAMES * std::size_t(channels));
    return convert(converter, silence, silence.size(), bytes) &&
           SDL_AudioStreamFlush(&converter) == 0 && take_converted(converter, bytes);
}

std::size_t converted_bytes(std::int64_t frames, int rate, int output_rate) {
    return std::size_t(std::llround(double(frames) * output_rate / rate)) * OUTPUT_FRAME_BYTES;
}

} // namespace

ClipSamples decode_clip(SoundFile &file, int output_rate) {
    const SoundFormat &format = file.format();
    const std::int64_t frame_limit = std::int64_t(CLIP_LIMIT_SECONDS) * format.rate;
    if (format.frames > frame_limit) {
        return {{}, too_long(file)};
    }
    AudioStream converter(SDL_NewAudioStream(AUDIO_S16SYS, Uint8(format.channels), format.rate,
                                             AUDIO_S16SYS, OUTPUT_CHANNELS, output_rate));
    if (!converter) {
        return {{}, conversion_failed(file)};
    }
    ClipSamples clip;
    std::vector<std::int16_t> block(BLOCK_FRAMES * std::size_t(format.channels));
    std::int64_t frames = 0;
    while (const std::size_t got = file.read(block.data(), BLOCK_FRAMES)) {
        frames += std::int64_t(got);
        if (frames > frame_limit) {
            return {{}, too_long(file)};
        }
        if (!convert(*converter, block, got * std::size_t(format.channels), clip.bytes)) {
            return {{}, conversion_failed(file)};
        }
    }
    if (frames == 0) {
        return {{}, file.path() + ": holds no sound"};
    }
    if (!finish_conversion(*converter, format.channels, clip.bytes)) {
        return {{}, conversion_failed(file)};
    }
    clip.bytes.resize(
        std::min(clip.bytes.size(), converted_bytes(frames, format.rate, output_rate)));
    clip.bytes.shrink_to_fit();
    return clip;
}

} // namespace zanto
