// The targeted signal's own looping sound, which plays in the field while accessibility audio
// is off, in place of the positional guides. It has its own mixer channel and its own cache of
// decoded sounds, kept for the whole run so coming back to a signal decodes nothing again.
#pragma once

#include "audio/mixer.h"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace zanto {

class Beacon {
public:
    // Audio reference to sound file, or nothing when the manifest has no entry.
    using Resolver = std::function<std::optional<std::string>(const std::string &)>;

    static constexpr int CHANNEL = 1;
    static constexpr double VOLUME = 0.4;

    // Hears of a sound file that cannot be decoded, once per file.
    using Report = std::function<void(const std::string &)>;

    // Takes channel 1 only if the mixer's output is open now; otherwise stays silent.
    Beacon(Mixer &mixer, Resolver resolver, Report report = {});

    // Loops the sound of an audio reference, unless that very sound already loops. A reference
    // that does not resolve, decode or play leaves the beacon silent; the next call tries again.
    void play(const std::string &reference);
    // Silences the beacon.
    void stop();

    // The lower-cased reference now looping; empty when none loops.
    const std::string &key() const { return beacon_key_; }
    // The beacon's mixer channel; nothing without an audio output.
    std::optional<int> channel() const { return beacon_channel_; }

private:
    Mixer &mixer_;
    Resolver resolver_;                             // audio reference to file path
    Report report_;                                 // hears of undecodable files
    std::set<std::string> reported_;                // files already reported
    std::optional<int> beacon_channel_;             // channel 1 when the output is open
    std::string beacon_key_;                        // lower-cased reference looping now
    std::map<std::string, ClipHandle> sound_cache_; // lower-cased reference to decoded sound
};

} // namespace zanto
