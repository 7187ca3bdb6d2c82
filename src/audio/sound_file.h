// A sound file from the data folder, opened for decoding by libsndfile and checked before any
// sample is read: only regular files, only WAV, MP3 and FLAC containers, only mono or
// stereo sound at a rate a listener could hear. The mixer never parses a file itself; it is
// handed the samples read here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sf_private_tag;

namespace zanto {

// What the disk says about a file's contents: a file written to or replaced gets another stamp.
struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modified_ns = 0;

    friend bool operator==(const FileStamp &, const FileStamp &) = default;
};

// The containers the game plays, as their first bytes tell.
// Ogg is not among them: libsndfile 1.2's Vorbis reader leaks memory on every file it opens.
enum class SoundContainer { unknown, wav, mp3, flac };

// Which container a file that begins with these bytes claims to be (twelve bytes are enough).
SoundContainer sniff_container(std::string_view head);

// The shape of a decoded sound.
struct SoundFormat {
    int channels = 0;
    int rate = 0;            // frames per second
    std::int64_t frames = 0; // as the container declares it; decoding may end sooner
};

class SoundFile {
public:
    static constexpr int MAX_CHANNELS = 2;
    static constexpr int MIN_RATE = 8000;
    static constexpr int MAX_RATE = 192000;

    // Opens the file without waiting on a writer and stamps it; the decoder is not started yet.
    explicit SoundFile(const std::string &path);
    ~SoundFile();
    SoundFile(const SoundFile &) = delete;
    SoundFile &operator=(const SoundFile &) = delete;

    // Recognises the container and starts its decoder; false with the reason in error() when the
    // file is not a sound the game plays.
    bool start_decoding();

    // The file as it was named.
    const std::string &path() const { return path_; }
    // Why the file cannot be used, naming it; empty while it can.
    const std::string &error() const { return error_; }
    // The file's stamp once it is open.
    const std::optional<FileStamp> &stamp() const { return stamp_; }
    // The decoded sound's shape, once decoding has started.
    const SoundFormat &format() const { return format_; }

    // How many frames a reader asks for at a time: large enough to make few calls, small
    // enough to stay in the processor's cache.
    static constexpr std::size_t BLOCK_FRAMES = 4096;

    // Reads up to `frames` interleaved frames as 16-bit samples (louder than full scale is
    // clipped); returns how many were read, 0 at the end or on a damaged stretch.
    std::size_t read(std::int16_t *samples, std::size_t frames);
    // Moves to a frame from the start; false when the decoder cannot go there.
    bool seek(std::int64_t frame);

private:
    bool fail(const std::string &reason);
    bool check_format();

    std::string path_;                  // the file, for messages
    int fd_ = -1;                       // the open file, which the decoder reads through
    sf_private_tag *decoder_ = nullptr; // libsndfile's handle, once decoding has started
    std::optional<FileStamp> stamp_;    // identity of the opened file
    SoundFormat format_;                // what the decoder reported
    bool sixteen_bit_ = false;          // the file holds 16-bit samples, read as they are
    std::vector<float> floats_;         // the last block read, before it became 16-bit
    std::string error_;                 // why the file is refused
};

} // namespace zanto
