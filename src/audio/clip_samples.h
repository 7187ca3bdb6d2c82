// Decoding a whole clip into the mixer's own sample format, 16-bit stereo at the output's rate,
// ready to be handed to SDL2_mixer as raw samples. A clip's length is bounded: a file that
// would decode to more than a minute of sound is refused rather than held in memory.
#pragma once

#include "audio/sound_file.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zanto {

// The longest clip that is decoded whole; longer sounds belong in the music stream.
constexpr int CLIP_LIMIT_SECONDS = 60;

// A clip's samples, or the reason there are none.
struct ClipSamples {
    std::vector<std::uint8_t> bytes; // interleaved 16-bit stereo in the machine's byte order
    std::string error;               // empty when the clip decoded
};

// Decodes a file whose decoding has started, converted to stereo at `output_rate`.
ClipSamples decode_clip(SoundFile &file, int output_rate);

} // namespace zanto
