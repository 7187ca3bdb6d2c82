// A sound file presented to SDL2_mixer's music stream as a plain 16-bit PCM WAV file that is
// made while it is read: a header of our own, then the samples the decoder gives. The mixer's
// stream reader thus only ever parses a header this game wrote, whatever the file holds.
#pragma once

#include "audio/sound_file.h"

#include <SDL_rwops.h>

#include <cstdint>
#include <memory>

namespace zanto {

// Size of the WAV header in front of the samples.
constexpr std::int64_t WAV_HEADER_BYTES = 44;

// A stream over a file whose decoding has started; closing the stream closes the file. A sound
// declared longer than a WAV header can describe (over 4 GB of samples) is cut there, and one
// that ends before its declared length ends the stream early.
SDL_RWops *open_wav_stream(std::unique_ptr<SoundFile> file);

} // namespace zanto
