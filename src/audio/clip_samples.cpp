#include "audio/clip_samples.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

namespace zanto {
namespace {

constexpr int OUTPUT_CHANNELS = 2;
constexpr std::size_t OUTPUT_FRAME_BYTES = OUTPUT_CHANNELS * sizeof(std::int16_t);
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

// Moves what the converter has ready to the end of the clip, up to `most` bytes in all.
bool take_converted(SDL_AudioStream &stream, std::vector<std::uint8_t> &bytes,
                    std::size_t most = SIZE_MAX) {
    const int ready = SDL_AudioStreamAvailable(&stream);
    const std::size_t end = bytes.size();
    if (ready <= 0 || end >= most) {
        return ready >= 0;
    }
    const int taken = int(std::min(std::size_t(ready), most - end));
    bytes.resize(end + std::size_t(taken));
    return SDL_AudioStreamGet(&stream, bytes.data() + end, taken) == taken;
}

// Converts the samples and moves what the converter has ready to the end of the clip.
bool convert(SDL_AudioStream &converter, const std::int16_t *samples, std::size_t count,
             std::vector<std::uint8_t> &bytes, std::size_t most = SIZE_MAX) {
    const auto size = int(count * sizeof(std::int16_t));
    return SDL_AudioStreamPut(&converter, samples, size) == 0 &&
           take_converted(converter, bytes, most);
}

std::size_t converted_bytes(std::int64_t frames, int rate, int output_rate) {
    return std::size_t(std::llround(double(frames) * output_rate / rate)) * OUTPUT_FRAME_BYTES;
}

// SDL 2.26's converter keeps the last few hundred frames back even when it is flushed: a
// stretch of silence behind the clip pushes them out, and only the length the clip's frames
// make at the output's rate is kept.
bool finish_conversion(SDL_AudioStream &converter, const SoundFormat &format, std::int64_t frames,
                       int output_rate, std::vector<std::uint8_t> &bytes) {
    const std::size_t length = converted_bytes(frames, format.rate, output_rate);
    const std::vector<std::int16_t> silence(FLUSH_PADDING_FRAMES * std::size_t(format.channels));
    return convert(converter, silence.data(), silence.size(), bytes, length) &&
           SDL_AudioStreamFlush(&converter) == 0 && take_converted(converter, bytes, length);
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
    clip.bytes.reserve(
        converted_bytes(std::max<std::int64_t>(format.frames, 0), format.rate, output_rate));
    std::vector<std::int16_t> block(SoundFile::BLOCK_FRAMES * std::size_t(format.channels));
    std::int64_t frames = 0;
    while (const std::size_t got = file.read(block.data(), SoundFile::BLOCK_FRAMES)) {
        frames += std::int64_t(got);
        if (frames > frame_limit) {
            return {{}, too_long(file)};
        }
        if (!convert(*converter, block.data(), got * std::size_t(format.channels), clip.bytes)) {
            return {{}, conversion_failed(file)};
        }
    }
    if (frames == 0) {
        return {{}, file.path() + ": holds no sound"};
    }
    if (!finish_conversion(*converter, format, frames, output_rate, clip.bytes)) {
        return {{}, conversion_failed(file)};
    }
    clip.bytes.shrink_to_fit(); // when the container declared more frames than it held
    return clip;
}

} // namespace zanto
