// WAV files built byte by byte for tests, so that a test can say exactly what a header claims:
// any channel count, rate or sample size, extra chunks such as loop points, and sample data
// that need not match the header.
#pragma once

#include <cstdint>
#include <string>

namespace zanto::testing {

// Appends a little-endian integer of `bytes` bytes.
inline void append_le(std::string &out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i, value >>= 8) {
        out.push_back(static_cast<char>(value & 0xFF));
    }
}

// A RIFF chunk: its four-letter tag, its size and its body.
inline std::string riff_chunk(const char (&tag)[5], const std::string &body) {
    std::string chunk(tag, 4);
    append_le(chunk, body.size(), 4);
    return chunk + body;
}

struct WavLayout {
    std::uint16_t encoding = 1; // 1 integer PCM, 3 IEEE float
    std::uint16_t channels = 1;
    std::uint32_t rate = 22050;
    std::uint16_t bits = 16;
    std::string samples = std::string(4000, '\0'); // the data chunk's body
    std::string chunks_before_data;                // whole chunks between "fmt " and "data"
};

// The bytes of a WAV file as the layout describes it, consistent or not.
inline std::string wav_bytes(const WavLayout &layout) {
    std::string format;
    const std::uint32_t frame_bytes = layout.channels * layout.bits / 8u;
    append_le(format, layout.encoding, 2);
    append_le(format, layout.channels, 2);
    append_le(format, layout.rate, 4);
    append_le(format, std::uint64_t(layout.rate) * frame_bytes, 4);
    append_le(format, frame_bytes, 2);
    append_le(format, layout.bits, 2);
    const std::string body = "WAVE" + riff_chunk("fmt ", format) + layout.chunks_before_data +
                             riff_chunk("data", layout.samples);
    return riff_chunk("RIFF", body);
}

// A sampler chunk with one forward loop between two frames.
inline std::string loop_chunk(std::uint32_t start, std::uint32_t end) {
    std::string body;
    for (int field = 0; field < 7; ++field) {
        append_le(body, 0, 4); // maker, product, period, unity note, pitch, SMPTE format, offset
    }
    append_le(body, 1, 4); // one loop
    append_le(body, 0, 4); // no sampler data
    append_le(body, 0, 4); // loop id
    append_le(body, 0, 4); // forward
    append_le(body, start, 4);
    append_le(body, end, 4);
    append_le(body, 0, 4); // fraction
    append_le(body, 0, 4); // play count: forever
    return riff_chunk("smpl", body);
}

// The WAV whose loop lies far beyond its 4,000 bytes of samples.
inline std::string wav_with_loop_beyond_its_end() {
    WavLayout layout;
    layout.chunks_before_data = loop_chunk(0xFFFFFFF0, 0xFFFFFFFF);
    return wav_bytes(layout);
}

// The WAV whose format chunk says it has no channels.
inline std::string wav_without_channels() {
    WavLayout layout;
    layout.channels = 0;
    return wav_bytes(layout);
}

} // namespace zanto::testing
