// A mixer for tests that plays nothing and remembers everything: which clip started on which
// channel (by its file's key, e.g. "mainmenu" for ".../mainmenu.mp3"), looping or once, every
// stop and every left/right volume. Tests decide when a clip ends and can make decoding or the
// music stream fail. Header-only, shared by the audio and the game tests.
#pragma once

#include "audio/mixer.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zanto::fakes {

class RecordingMixer final : public Mixer {
public:
    // One clip started on a channel.
    struct Play {
        std::string key;  // the file name without folder and extension
        std::string path; // the decoded file
        bool loop = false;

        friend bool operator==(const Play &, const Play &) = default;
    };

    struct StereoVolume {
        double left = 1.0;
        double right = 1.0;

        friend bool operator==(const StereoVolume &, const StereoVolume &) = default;
    };

    // What happened on one channel, and what it does now.
    struct Channel {
        std::vector<Play> plays;           // every clip started, in order
        int stops = 0;                     // how many times stop was called
        std::vector<StereoVolume> volumes; // every volume set, in order
        StereoVolume volume;               // the volume now
        std::optional<Play> current;       // the clip sounding now

        bool playing() const { return current.has_value(); }
        // Keys of every clip started, in order.
        std::vector<std::string> keys() const {
            std::vector<std::string> keys;
            for (const Play &play : plays) {
                keys.push_back(play.key);
            }
            return keys;
        }
    };

    // The key a test sees for a decoded file: its name without folder and extension.
    static std::string key_of(const std::string &path) {
        return std::filesystem::path(path).stem().string();
    }

    // A mixer whose output is open (the usual case) or one that never opened.
    explicit RecordingMixer(bool open = true) : open_(open) {}

    // ---- What the test sees ----

    // Everything recorded for a channel.
    const Channel &channel(int number) const { return channels_.at(index(number)); }
    // Keys of every clip started on a channel, in order.
    std::vector<std::string> keys(int number) const { return channel(number).keys(); }
    // Every call, in order, as short lines: "play 2 mainmenu", "loop 4 horizlock", "stop 2",
    // "volume 3 0.700 0.700", "music play <path>", "music pause", "music resume", "music stop",
    // "music volume 0.500".
    const std::vector<std::string> &calls() const { return calls_; }
    // How many times a file was decoded successfully.
    int decode_count(const std::string &path) const {
        const auto found = decodes_.find(path);
        return found == decodes_.end() ? 0 : found->second;
    }
    // Paths handed to play_music that started, in order.
    const std::vector<std::string> &music_plays() const { return music_plays_; }
    // The music stream's volume now.
    double music_volume() const { return music_volume_; }
    // The music file now loaded and neither ended nor stopped.
    const std::optional<std::string> &music_path() const { return music_path_; }

    // ---- What the test decides ----

    // The clip on a channel ends by itself, as a clip played once does.
    void finish(int number) { channels_.at(index(number)).current.reset(); }
    // Decoding this file fails from now on, until allowed again.
    void fail_decoding(const std::string &path) { undecodable_.insert(path); }
    void allow_decoding(const std::string &path) { undecodable_.erase(path); }
    // The music stream plays out to its end.
    void finish_music() {
        music_path_.reset();
        music_paused_ = false;
    }
    // The length every music file reports from now on; unknown until set.
    void set_music_duration(std::optional<double> seconds) { music_duration_ = seconds; }
    // The loaded music has played this far (it starts again from 0 at every play_music).
    void set_music_position(double seconds) { music_position_ = seconds; }
    // The next play_music fails with this mixer error.
    void fail_next_music(std::string error) { music_error_ = std::move(error); }
    // Forgets the recorded history (plays, stops, volumes, calls); what sounds now stays.
    void clear_history() {
        for (Channel &channel : channels_) {
            channel.plays.clear();
            channel.stops = 0;
            channel.volumes.clear();
        }
        calls_.clear();
        music_plays_.clear();
    }

    // ---- Mixer ----

    bool is_open() const override { return open_; }

    DecodedClip decode(const std::string &path) override {
        if (!open_) {
            return {nullptr, "the audio output is not open"};
        }
        if (undecodable_.count(path) != 0) {
            return {nullptr, path + ": made undecodable by the test"};
        }
        ++decodes_[path];
        return {std::make_shared<Clip>(path), ""};
    }

    bool play(int number, const ClipHandle &clip, bool loop) override {
        if (!open_ || !clip) {
            return false;
        }
        const Play play{key_of(clip->source()), clip->source(), loop};
        Channel &channel = channels_.at(index(number));
        channel.plays.push_back(play);
        channel.current = play;
        log((loop ? "loop " : "play ") + std::to_string(number) + " " + play.key);
        return true;
    }

    void stop(int number) override {
        Channel &channel = channels_.at(index(number));
        ++channel.stops;
        channel.current.reset();
        log("stop " + std::to_string(number));
    }

    bool is_playing(int number) const override { return channel(number).playing(); }

    void set_volume(int number, double left, double right) override {
        Channel &channel = channels_.at(index(number));
        channel.volume = {left, right};
        channel.volumes.push_back(channel.volume);
        char line[64];
        std::snprintf(line, sizeof line, "volume %d %.3f %.3f", number, left, right);
        log(line);
    }

    MusicStart play_music(const std::string &path) override {
        if (!open_) {
            return {false, "the audio output is not open"};
        }
        if (music_error_) {
            MusicStart failure{false, *music_error_};
            music_error_.reset();
            return failure;
        }
        music_path_ = path;
        music_paused_ = false;
        music_position_ = 0.0;
        music_plays_.push_back(path);
        log("music play " + path);
        return {true, ""};
    }

    void pause_music() override {
        log("music pause");
        if (music_playing()) {
            music_paused_ = true;
        }
    }

    void resume_music() override {
        log("music resume");
        music_paused_ = false;
    }

    void stop_music() override {
        log("music stop");
        finish_music();
    }

    bool music_playing() const override { return music_path_.has_value() && !music_paused_; }
    bool music_paused() const override { return music_path_.has_value() && music_paused_; }
    std::optional<double> music_duration() const override {
        return music_path_ ? music_duration_ : std::nullopt;
    }
    std::optional<double> music_position() const override {
        return music_path_ ? std::optional<double>(music_position_) : std::nullopt;
    }
    void set_music_volume(double volume) override {
        music_volume_ = volume;
        char line[64];
        std::snprintf(line, sizeof line, "music volume %.3f", volume);
        log(line);
    }

private:
    static std::size_t index(int number) { return static_cast<std::size_t>(number); }
    void log(std::string line) { calls_.push_back(std::move(line)); }

    bool open_;                                   // whether the output opened
    std::array<Channel, CHANNEL_COUNT> channels_; // what each channel did and does
    std::vector<std::string> calls_;              // every call, in order
    std::map<std::string, int> decodes_;          // successful decodes per path
    std::set<std::string> undecodable_;           // paths whose decoding fails
    std::optional<std::string> music_path_;       // the loaded music, until it ends or stops
    bool music_paused_ = false;                   // the music is held
    std::vector<std::string> music_plays_;        // every music start
    std::optional<std::string> music_error_;      // the next music start fails with this
    std::optional<double> music_duration_;        // what every music file says its length is
    double music_position_ = 0.0;                 // how far the loaded music has played
    double music_volume_ = 1.0;                   // the music stream's volume
};

} // namespace zanto::fakes
