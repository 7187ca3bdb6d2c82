#include "audio/sound_file.h"

#include <sndfile.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace zanto {
namespace {

constexpr std::size_t HEAD_BYTES = 12;
constexpr float PCM16_SCALE = 32768.0f;

// The libsndfile formats each container may decode as. libsndfile looks behind an MP3 tag for
// any format it knows: an AIFF file behind one is refused here.
bool decodes_as(SoundContainer container, int format) {
    const int major = format & SF_FORMAT_TYPEMASK;
    switch (container) {
    case SoundContainer::wav:
        return major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX;
    case SoundContainer::mp3:
        return major == SF_FORMAT_MPEG;
    case SoundContainer::flac:
        return major == SF_FORMAT_FLAC;
    case SoundContainer::unknown:
        break;
    }
    return false;
}

// Decoded samples as 16-bit ones: out-of-range floats are clipped, a NaN is silence, and the
// rest is rounded to the nearest step. Clips run through this a few million samples at a time,
// so the loop is kept plain.
void to_pcm16(const float *samples, std::size_t count, std::int16_t *out) {
    constexpr float LOUDEST = PCM16_SCALE - 1.0f;
    for (std::size_t i = 0; i < count; ++i) {
        const float scaled = samples[i] * PCM16_SCALE;
        const float rounded = scaled + (scaled < 0.0f ? -0.5f : 0.5f);
        out[i] = scaled >= LOUDEST        ? std::int16_t(LOUDEST)
                 : scaled <= -PCM16_SCALE ? std::int16_t(-PCM16_SCALE)
                 : !std::isnan(scaled)    ? std::int16_t(rounded)
                                          : 0;
    }
}

// libsndfile's reason why the last open failed, on one line.
std::string decoder_error() {
    std::string reason = sf_strerror(nullptr);
    reason.erase(std::find(reason.begin(), reason.end(), '\n'), reason.end());
    return reason;
}

FileStamp stamp_of(const struct stat &status) {
    return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
            static_cast<std::int64_t>(status.st_size),
            static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 +
                status.st_mtim.tv_nsec};
}

} // namespace

SoundContainer sniff_container(std::string_view head) {
    const auto has = [&](std::size_t offset, std::string_view tag) {
        return head.size() >= offset + tag.size() && head.substr(offset, tag.size()) == tag;
    };
    const auto byte = [&](std::size_t i) {
        return i < head.size() ? static_cast<unsigned char>(head[i]) : 0u;
    };
    if (has(0, "RIFF") && has(8, "WAVE")) {
        return SoundContainer::wav;
    }
    if (has(0, "fLaC")) {
        return SoundContainer::flac;
    }
    if (has(0, "ID3") || (byte(0) == 0xFF && (byte(1) & 0xE0) == 0xE0)) {
        return SoundContainer::mp3;
    }
    return SoundContainer::unknown;
}

SoundFile::SoundFile(const std::string &path) : path_(path) {
    // A named pipe would block the frame loop forever and a device would never end: only a
    // regular file is read, and opening never waits for a writer.
    fd_ = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0) {
        fail(std::strerror(errno));
        return;
    }
    struct stat status {};
    if (fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode)) {
        error_ = path + " is not a regular file";
        return;
    }
    stamp_ = stamp_of(status);
}

SoundFile::~SoundFile() {
    if (decoder_ != nullptr) {
        sf_close(decoder_);
    }
    if (fd_ >= 0) {
        close(fd_);
    }
}

bool SoundFile::fail(const std::string &reason) {
    error_ = path_ + ": " + reason;
    return false;
}

bool SoundFile::start_decoding() {
    if (!error_.empty()) {
        return false;
    }
    std::array<char, HEAD_BYTES> head{};
    const ssize_t got = pread(fd_, head.data(), head.size(), 0);
    const SoundContainer container =
        sniff_container(std::string_view(head.data(), got > 0 ? std::size_t(got) : 0));
    if (container == SoundContainer::unknown) {
        return fail("not a WAV, MP3 or FLAC sound file");
    }
    SF_INFO info{};
    decoder_ = sf_open_fd(fd_, SFM_READ, &info, SF_FALSE);
    if (decoder_ == nullptr) {
        return fail(decoder_error());
    }
    if (!decodes_as(container, info.format)) {
        return fail("its contents do not match its header");
    }
    format_ = {info.channels, info.samplerate, info.frames};
    sixteen_bit_ = (info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_16;
    return check_format();
}

bool SoundFile::check_format() {
    if (format_.channels < 1 || format_.channels > MAX_CHANNELS) {
        return fail("has " + std::to_string(format_.channels) +
                    " channels; only mono or stereo sound is played");
    }
    if (format_.rate < MIN_RATE || format_.rate > MAX_RATE) {
        return fail("plays at " + std::to_string(format_.rate) + " Hz; only " +
                    std::to_string(MIN_RATE) + " to " + std::to_string(MAX_RATE) + " Hz is played");
    }
    return true;
}

std::size_t SoundFile::read(std::int16_t *samples, std::size_t frames) {
    if (decoder_ == nullptr || !error_.empty()) {
        return 0;
    }
    if (sixteen_bit_) {
        const sf_count_t got = sf_readf_short(decoder_, samples, sf_count_t(frames));
        return got > 0 ? std::size_t(got) : 0;
    }
    const auto channels = static_cast<std::size_t>(format_.channels);
    floats_.resize(frames * channels);
    const sf_count_t got = sf_readf_float(decoder_, floats_.data(), sf_count_t(frames));
    const std::size_t read = got > 0 ? std::size_t(got) : 0;
    to_pcm16(floats_.data(), read * channels, samples);
    return read;
}

bool SoundFile::seek(std::int64_t frame) {
    return decoder_ != nullptr && error_.empty() &&
           sf_seek(decoder_, sf_count_t(frame), SEEK_SET) == sf_count_t(frame);
}

} // namespace zanto
