#include "audio/wav_stream.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace zanto {
namespace {

constexpr std::int64_t BYTES_PER_SAMPLE = 2;
constexpr std::int64_t RIFF_SIZE_LIMIT = 0xFFFFFFFF;
// The part of a RIFF file's size that its size field does not count: the "RIFF" tag and the
// size itself.
constexpr std::int64_t RIFF_PREAMBLE_BYTES = 8;

using Header = std::array<std::uint8_t, WAV_HEADER_BYTES>;

// Little-endian writer into the header.
class HeaderWriter {
public:
    explicit HeaderWriter(Header &header) : header_(header) {}
    HeaderWriter &tag(const char (&text)[5]) {
        std::memcpy(&header_[at_], text, 4);
        at_ += 4;
        return *this;
    }
    HeaderWriter &u16(std::uint32_t value) { return bytes(value, 2); }
    HeaderWriter &u32(std::uint32_t value) { return bytes(value, 4); }

private:
    HeaderWriter &bytes(std::uint32_t value, int count) {
        for (int i = 0; i < count; ++i, value >>= 8) {
            header_[at_++] = std::uint8_t(value & 0xFF);
        }
        return *this;
    }

    Header &header_;
    std::size_t at_ = 0;
};

// The canonical 44-byte header of a 16-bit PCM WAV file.
Header wav_header(const SoundFormat &format, std::int64_t data_bytes) {
    constexpr std::uint32_t FMT_CHUNK_BYTES = 16;
    constexpr std::uint32_t PCM = 1;
    const auto channels = std::uint32_t(format.channels);
    const auto rate = std::uint32_t(format.rate);
    const auto frame_bytes = channels * BYTES_PER_SAMPLE;
    Header header{};
    HeaderWriter(header)
        .tag("RIFF")
        .u32(std::uint32_t(WAV_HEADER_BYTES - RIFF_PREAMBLE_BYTES + data_bytes))
        .tag("WAVE")
        .tag("fmt ")
        .u32(FMT_CHUNK_BYTES)
        .u16(PCM)
        .u16(channels)
        .u32(rate)
        .u32(rate * std::uint32_t(frame_bytes))
        .u16(std::uint32_t(frame_bytes))
        .u16(BYTES_PER_SAMPLE * 8)
        .tag("data")
        .u32(std::uint32_t(data_bytes));
    return header;
}

// The samples' size as the header declares it: the decoder's frame count, or as much as a WAV
// header can hold when that count is unknown or too large.
std::int64_t declared_data_bytes(const SoundFormat &format) {
    const std::int64_t frame_bytes = format.channels * BYTES_PER_SAMPLE;
    const std::int64_t most_frames =
        (RIFF_SIZE_LIMIT - (WAV_HEADER_BYTES - RIFF_PREAMBLE_BYTES)) / frame_bytes;
    const std::int64_t frames =
        format.frames > 0 ? std::min(format.frames, most_frames) : most_frames;
    return frames * frame_bytes;
}

class WavStream {
public:
    explicit WavStream(std::unique_ptr<SoundFile> file)
        : file_(std::move(file)), frame_bytes_(file_->format().channels * BYTES_PER_SAMPLE),
          data_bytes_(declared_data_bytes(file_->format())),
          header_(wav_header(file_->format(), data_bytes_)),
          block_(SoundFile::BLOCK_FRAMES * std::size_t(file_->format().channels)) {}

    std::int64_t size() const { return WAV_HEADER_BYTES + data_bytes_; }

    std::int64_t seek(std::int64_t offset, int whence) {
        const std::int64_t base = whence == RW_SEEK_SET   ? 0
                                  : whence == RW_SEEK_CUR ? position_
                                                          : size();
        if ((whence != RW_SEEK_SET && whence != RW_SEEK_CUR && whence != RW_SEEK_END) ||
            offset < -base || offset > INT64_MAX - base) {
            return SDL_SetError("no such place in the stream");
        }
        position_ = base + offset;
        return position_;
    }

    // Copies up to `wanted` bytes from the current position; fewer at the end of the samples.
    std::size_t read(std::uint8_t *out, std::size_t wanted) {
        std::size_t done = 0;
        if (position_ < WAV_HEADER_BYTES) {
            done = std::min(wanted, std::size_t(WAV_HEADER_BYTES - position_));
            std::memcpy(out, header_.data() + position_, done);
            position_ += std::int64_t(done);
        }
        while (done < wanted && position_ < size()) {
            const std::size_t copied = copy_samples(out + done, wanted - done);
            if (copied == 0) {
                break;
            }
            done += copied;
            position_ += std::int64_t(copied);
        }
        return done;
    }

private:
    // Copies samples from the decoded block that holds the current position, decoding it first
    // when it is not the one in hand; 0 once the decoder has no more.
    std::size_t copy_samples(std::uint8_t *out, std::size_t wanted) {
        const std::int64_t offset = position_ - WAV_HEADER_BYTES;
        const std::int64_t frame = offset / frame_bytes_;
        if ((frame < block_first_ || frame >= block_first_ + block_frames_) &&
            !decode_block(frame)) {
            return 0;
        }
        const std::int64_t from = offset - block_first_ * frame_bytes_;
        const std::int64_t available =
            std::min(block_frames_ * frame_bytes_ - from, data_bytes_ - offset);
        const std::size_t count = std::min(wanted, std::size_t(available));
        std::memcpy(out, reinterpret_cast<const std::uint8_t *>(block_.data()) + from, count);
        return count;
    }

    bool decode_block(std::int64_t frame) {
        block_first_ = frame;
        block_frames_ = 0;
        if (frame != next_frame_ && !file_->seek(frame)) {
            return false;
        }
        block_frames_ = std::int64_t(file_->read(block_.data(), SoundFile::BLOCK_FRAMES));
        next_frame_ = frame + block_frames_;
        if constexpr (SDL_BYTEORDER == SDL_BIG_ENDIAN) {
            const auto samples = std::size_t(block_frames_ * frame_bytes_ / BYTES_PER_SAMPLE);
            for (std::size_t i = 0; i < samples; ++i) {
                block_[i] = std::int16_t(SDL_Swap16(std::uint16_t(block_[i])));
            }
        }
        return block_frames_ > 0;
    }

    std::unique_ptr<SoundFile> file_;
    std::int64_t frame_bytes_;        // bytes of one frame of 16-bit samples
    std::int64_t data_bytes_;         // the samples' size as the header declares it
    Header header_;                   // the header read in front of the samples
    std::int64_t position_ = 0;       // the next byte of the stream to read
    std::vector<std::int16_t> block_; // the last frames decoded, little-endian
    std::int64_t block_first_ = 0;    // the frame the block starts at
    std::int64_t block_frames_ = 0;   // how many frames the block holds
    std::int64_t next_frame_ = 0;     // the frame the decoder reads next
};

WavStream &stream_of(SDL_RWops *context) {
    return *static_cast<WavStream *>(context->hidden.unknown.data1);
}

Sint64 stream_size(SDL_RWops *context) {
    return stream_of(context).size();
}

Sint64 stream_seek(SDL_RWops *context, Sint64 offset, int whence) {
    return stream_of(context).seek(offset, whence);
}

size_t stream_read(SDL_RWops *context, void *out, size_t size, size_t count) {
    if (size == 0 || count > SIZE_MAX / size) {
        return 0;
    }
    return stream_of(context).read(static_cast<std::uint8_t *>(out), size * count) / size;
}

size_t stream_write(SDL_RWops *, const void *, size_t, size_t) {
    SDL_SetError("a sound stream is read only");
    return 0;
}

int stream_close(SDL_RWops *context) {
    delete &stream_of(context);
    SDL_FreeRW(context);
    return 0;
}

} // namespace

SDL_RWops *open_wav_stream(std::unique_ptr<SoundFile> file) {
    SDL_RWops *context = SDL_AllocRW();
    if (context == nullptr) {
        return nullptr;
    }
    context->type = SDL_RWOPS_UNKNOWN;
    context->size = stream_size;
    context->seek = stream_seek;
    context->read = stream_read;
    context->write = stream_write;
    context->close = stream_close;
    context->hidden.unknown.data1 = new WavStream(std::move(file));
    return context;
}

} // namespace zanto
