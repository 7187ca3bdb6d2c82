/*
 * Loops one reference at a time on channel 1, decoding each file once into a cache kept for the
 * object's life. A failed decode leaves an empty cache entry, so that reference is decoded again
 * on its next play. beacon_key_ is set only after a successful start.
 */
#include "audio/beacon.h"

#include "text/text.h"

namespace zanto {

Beacon::Beacon(Mixer &mixer, Resolver resolver, Report report)
    : mixer_(mixer), resolver_(std::move(resolver)), report_(std::move(report)),
      beacon_channel_(mixer.is_open() ? std::optional<int>(CHANNEL) : std::nullopt) {}

void Beacon::play(const std::string &reference) {
    const std::string key = lower_ascii(reference);
    if (!beacon_channel_ || key == beacon_key_) {
        return;
    }
    // Stopping first means a new reference that fails leaves the beacon silent rather than keeping
    // the old loop.
    stop();
    const std::optional<std::string> path = resolver_(reference);
    if (!path) {
        return;
    }
    ClipHandle &clip = sound_cache_[key];
    std::string error;
    if (!clip) {
        DecodedClip decoded = mixer_.decode(*path);
        clip = std::move(decoded.clip);
        error = std::move(decoded.error);
    }
    if (!clip && report_ && reported_.insert(*path).second) {
        report_(silent_sound_message(error));
    }
    // The volume goes first: a loop started at full volume would be heard for a buffer.
    mixer_.set_volume(*beacon_channel_, VOLUME, VOLUME);
    if (clip && mixer_.play(*beacon_channel_, clip, true)) {
        beacon_key_ = key;
    }
}

void Beacon::stop() {
    if (beacon_channel_) {
        mixer_.stop(*beacon_channel_);
    }
    beacon_key_.clear();
}

} // namespace zanto
