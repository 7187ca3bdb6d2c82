// The narrow door between the game and the sound device: eight numbered channels that play
// decoded clips, and one streamed music track. The game only starts, stops, sets and queries
// them from the main thread; the device mixes on its own. Tests use a recording fake.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace zanto {

// A sound file decoded into memory as a whole, ready to play on any channel.
// Each mixer makes its own kind; the game only passes them around.
class Clip {
public:
    explicit Clip(std::string source) : source_(std::move(source)) {}
    virtual ~Clip() = default;
    Clip(const Clip &) = delete;
    Clip &operator=(const Clip &) = delete;

    // The file the clip was decoded from.
    const std::string &source() const { return source_; }

private:
    std::string source_; // path of the decoded file
};

using ClipHandle = std::shared_ptr<const Clip>;

// How decoding a clip went: the clip, or the reason there is none.
struct DecodedClip {
    ClipHandle clip;
    std::string error; // empty when decoded; names the file otherwise
};

// The line that tells of a sound file that will not be heard, from its decoding error.
inline std::string silent_sound_message(const std::string &error) {
    return "Could not decode " + error + "; it stays silent";
}

// How starting the music stream went: started, or the mixer's reason why not.
struct MusicStart {
    bool started = false;
    std::string error; // empty when started
};

class Mixer {
public:
    // Channels are numbered 0 to CHANNEL_COUNT - 1.
    static constexpr int CHANNEL_COUNT = 8;

    virtual ~Mixer() = default;

    // True when the audio output is open; when it is not, nothing ever sounds.
    virtual bool is_open() const = 0;

    // Decodes a sound file (MP3 or WAV) into memory; on any failure, no clip and the reason.
    virtual DecodedClip decode(const std::string &path) = 0;
    // Plays a clip from its start on a channel, once or looping forever, replacing what played
    // there; the channel keeps its left/right volume. False when the clip could not start.
    virtual bool play(int channel, const ClipHandle &clip, bool loop) = 0;
    // Silences a channel.
    virtual void stop(int channel) = 0;
    // True while a channel has a clip sounding.
    virtual bool is_playing(int channel) const = 0;
    // Sets a channel's left and right volume (0.0 to 1.0); it stays until set again.
    virtual void set_volume(int channel, double left, double right) = 0;

    // Loads a sound file into the music stream and plays it once.
    virtual MusicStart play_music(const std::string &path) = 0;
    // Holds the music stream where it is; nothing happens when it is not playing.
    virtual void pause_music() = 0;
    // Lets a paused music stream go on; nothing happens when it is not paused.
    virtual void resume_music() = 0;
    // Stops the music stream, paused or not.
    virtual void stop_music() = 0;
    // True while the music stream sounds: started, not ended, not stopped and not paused.
    virtual bool music_playing() const = 0;
    // True while the music stream is held by pause_music and not yet resumed, ended or stopped.
    virtual bool music_paused() const = 0;
    // The length of the loaded music stream in seconds; nothing when none is loaded or the
    // decoder cannot tell.
    virtual std::optional<double> music_duration() const = 0;
    // How far the loaded music stream has played, in seconds from its start (it holds still
    // while paused); nothing when none is loaded or the decoder cannot tell.
    virtual std::optional<double> music_position() const = 0;
    // Sets the music stream's volume (0.0 to 1.0); it stays, for later streams too, until set
    // again.
    virtual void set_music_volume(double volume) = 0;
};

} // namespace zanto
