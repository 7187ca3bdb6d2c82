// Feeds arbitrary bytes to the game's sound path as a sound file of the data folder: decoded
// whole as a clip, started as the music stream on SDL's silent output, and read through as the
// WAV stream the music player is given, once from the start and once more from its middle. A
// refusal must name the file on one line; a clip never holds more than a minute of output; the
// stream never gives more than its declared size.
#include "audio/clip_samples.h"
#include "audio/sdl_mixer.h"
#include "audio/wav_stream.h"
#include "fuzz_support.h"

#include <SDL.h>

#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <vector>

namespace {

// The longest refusal beyond the file's own path.
constexpr std::size_t MESSAGE_LIMIT = 512;
// How much of a stream is read back: enough for any sound held in an input of the largest size
// tried, without reading the gigabytes a hostile header may declare.
constexpr std::size_t STREAM_READ_LIMIT = 4 << 20;
constexpr std::size_t STREAM_PIECE = 4093; // odd, so that reads end inside frames

const zanto::fuzz::ScratchFolder &folder() {
    static const zanto::fuzz::ScratchFolder scratch;
    return scratch;
}

zanto::SdlMixer &mixer() {
    static zanto::SdlMixer *const opened = [] {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        return new zanto::SdlMixer();
    }();
    zanto::fuzz::require(opened->is_open());
    return *opened;
}

// Writes the input as the sound file. Each input gets a time of change of its own: the mixer
// does not decode a file again that failed and has not changed since.
std::filesystem::path write_sound(const uint8_t *bytes, size_t size) {
    static long long input = 0;
    const std::filesystem::path file =
        folder().write("sound.wav", std::string_view(reinterpret_cast<const char *>(bytes), size));
    const timespec changed{1'000'000 + ++input, 0};
    const timespec times[2] = {changed, changed};
    utimensat(AT_FDCWD, file.c_str(), times, 0);
    return file;
}

void check_refusal(const std::string &error, const std::filesystem::path &file) {
    zanto::fuzz::require(error.rfind(file.string(), 0) == 0);
    zanto::fuzz::require(error.size() <= file.string().size() + MESSAGE_LIMIT);
    zanto::fuzz::require(error.find('\n') == std::string::npos);
}

void check_clip(const std::filesystem::path &file) {
    const zanto::DecodedClip decoded = mixer().decode(file);
    if (!decoded.clip) {
        check_refusal(decoded.error, file);
    }
    zanto::SoundFile sound(file);
    if (!sound.start_decoding()) {
        return;
    }
    const zanto::ClipSamples samples = zanto::decode_clip(sound, zanto::SdlMixer::FREQUENCY);
    constexpr std::size_t MOST_BYTES =
        std::size_t(zanto::CLIP_LIMIT_SECONDS + 1) * zanto::SdlMixer::FREQUENCY * 4;
    zanto::fuzz::require(samples.bytes.size() <= MOST_BYTES);
}

void check_music(const std::filesystem::path &file) {
    const zanto::MusicStart start = mixer().play_music(file);
    if (!start.started) {
        check_refusal(start.error, file);
    }
    mixer().stop_music();
}

void check_stream(const std::filesystem::path &file) {
    auto sound = std::make_unique<zanto::SoundFile>(file);
    if (!sound->start_decoding()) {
        return;
    }
    SDL_RWops *stream = zanto::open_wav_stream(std::move(sound));
    zanto::fuzz::require(stream != nullptr);
    const Sint64 size = SDL_RWsize(stream);
    std::vector<uint8_t> piece(STREAM_PIECE);
    std::size_t total = 0;
    while (total < STREAM_READ_LIMIT) {
        const std::size_t got = SDL_RWread(stream, piece.data(), 1, piece.size());
        if (got == 0) {
            break;
        }
        total += got;
    }
    zanto::fuzz::require(Sint64(total) <= size && total >= zanto::WAV_HEADER_BYTES);
    // Back into the middle of what was read, where the decoder has to seek.
    const Sint64 middle = Sint64(zanto::WAV_HEADER_BYTES + (total - zanto::WAV_HEADER_BYTES) / 2);
    zanto::fuzz::require(SDL_RWseek(stream, middle, RW_SEEK_SET) == middle);
    const std::size_t again = SDL_RWread(stream, piece.data(), 1, piece.size());
    zanto::fuzz::require(middle + Sint64(again) <= size);
    SDL_RWclose(stream);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size) {
    const std::filesystem::path file = write_sound(bytes, size);
    check_clip(file);
    check_music(file);
    check_stream(file);
    return 0;
}
