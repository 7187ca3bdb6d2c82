/*
 * Turns per-frame game state into sound on six fixed mixer channels. Every sound goes through
 * sound(), which resolves a reference, decodes it and caches it under the lower-cased reference.
 * Voice clips wait in a queue that update_voice plays one at a time. update_ducking scales each
 * playing loop's stored, unducked volume in loop_volumes_ by the duck gain. The guide and
 * environment updates pick the nearest node, store panned volumes, then start their loops if
 * silent.
 */
#include "audio/access_audio.h"

#include "text/name_clips.h"
#include "text/text.h"

#include <algorithm>
#include <cmath>

namespace zanto {
namespace {

constexpr bool ONCE = false;
constexpr bool LOOPING = true;

// A volume turned towards the side a signal lies on: the far side is attenuated by up to
// `depth`, more the further the signal lies sideways (fully at `range`). A signal straight
// above or below counts as lying to the right.
StereoVolume pan_towards(double dx, double volume, double depth, double range) {
    // Example: dx = -140 with range 280 gives pan 0.5; with depth 0.8 the far side keeps 1 - 0.4 =
    // 0.6 of the volume, so 0.275 becomes left 0.275, right 0.165. At or beyond the range the far
    // side keeps 1 - depth.
    const double pan = std::min(1.0, std::abs(dx) / range);
    const double far_side = volume * (1.0 - depth * pan);
    return dx < 0 ? StereoVolume{volume, far_side} : StereoVolume{far_side, volume};
}

// The loudness of a guide tone, fading linearly to silence at the guide range.
double guide_volume(double distance) {
    // Example: a distance of 140, half of GUIDE_RANGE, gives 0.5 × 0.55 = 0.275; 280 or more gives
    // 0, on either sign.
    return std::max(0.0, 1.0 - std::abs(distance) / AccessAudio::GUIDE_RANGE) *
           AccessAudio::GUIDE_PEAK_VOLUME;
}

double squared_distance(Vec2 player, Point slot) {
    const double dx = slot.x - player.x;
    const double dy = slot.y - player.y;
    return dx * dx + dy * dy;
}

// The node nearest to the player; the earlier one in the list on equal distances.
const GuideNode &nearest_node(Vec2 player, const std::vector<GuideNode> &nodes) {
    return *std::min_element(nodes.begin(), nodes.end(), [&](const auto &a, const auto &b) {
        return squared_distance(player, a.slot) < squared_distance(player, b.slot);
    });
}

} // namespace

// Each channel optional is set only here, so an output that opens later leaves these channels
// empty and their sounds silent for this object's life.
AccessAudio::AccessAudio(Mixer &mixer, Resolver resolver, Clock clock, Report report)
    : mixer_(mixer), resolver_(std::move(resolver)), clock_(std::move(clock)),
      report_(std::move(report)), voice_(take_channel(VOICE_CHANNEL)),
      sfx_(take_channel(SFX_CHANNEL)), horizontal_(take_channel(HORIZONTAL_CHANNEL)),
      vertical_(take_channel(VERTICAL_CHANNEL)), ambient_(take_channel(AMBIENT_CHANNEL)),
      proximity_(take_channel(PROXIMITY_CHANNEL)) {}

std::optional<int> AccessAudio::take_channel(int channel) const {
    return mixer_.is_open() ? std::optional<int>(channel) : std::nullopt;
}

// The cache is keyed by the lower-cased reference, while the resolver gets the reference as given.
// A failed decode is not cached, so each request goes back to the resolver and the mixer.
ClipHandle AccessAudio::sound(const std::string &reference) {
    const std::string key = lower_ascii(reference);
    if (const auto cached = cache_.find(key); cached != cache_.end()) {
        return cached->second;
    }
    const std::optional<std::string> path = resolver_(reference);
    if (!path) {
        return nullptr;
    }
    DecodedClip decoded = mixer_.decode(*path);
    if (decoded.clip) {
        cache_.emplace(key, decoded.clip);
    } else if (report_ && mixer_.is_open() && reported_.insert(*path).second) {
        report_(silent_sound_message(decoded.error));
    }
    return decoded.clip;
}

// The guides stop in both directions, which also clears the lock state. The announcement goes
// through play_sfx, which ignores enabled_, so "access-off" is still heard.
void AccessAudio::set_enabled(bool enabled, bool announce) {
    enabled_ = enabled;
    stop_guides();
    if (!enabled) {
        stop_voice();
    }
    if (announce) {
        play_sfx(enabled ? "access-on" : "access-off", SWITCH_SFX_VOLUME);
    }
}

void AccessAudio::play_sfx(const std::string &reference, double volume) {
    if (!sfx_) {
        return;
    }
    const ClipHandle clip = sound(reference);
    if (!clip) {
        return;
    }
    mixer_.set_volume(*sfx_, volume, volume);
    mixer_.play(*sfx_, clip, ONCE);
}

// References that do not resolve are dropped here. One that resolves but fails to decode is only
// skipped when its turn comes in start_next_voice_clip.
void AccessAudio::speak(const std::vector<std::string> &references, bool replace) {
    if (!enabled_ || !voice_) {
        return;
    }
    if (replace) {
        silence_voice();
    }
    for (const std::string &reference : references) {
        if (resolver_(reference)) {
            voice_queue_.push_back(reference);
        }
    }
    update_voice();
}

void AccessAudio::speak_name(const std::string &name, bool replace) {
    // A name without a recording interrupts nothing.
    if (const auto clip_key = find_name_clip(name); clip_key && resolver_(*clip_key))
        speak({*clip_key}, replace);
}

// The next clip is started before ducking is judged, so ducking follows the voice channel's state
// after any new start.
void AccessAudio::update_voice() {
    start_next_voice_clip();
    update_ducking();
}

void AccessAudio::start_next_voice_clip() {
    if (!enabled_ || !voice_ || mixer_.is_playing(*voice_) || voice_queue_.empty()) {
        return;
    }
    const std::string reference = std::move(voice_queue_.front());
    voice_queue_.pop_front();
    if (const ClipHandle clip = sound(reference)) {
        mixer_.set_volume(*voice_, VOICE_VOLUME, VOICE_VOLUME);
        mixer_.play(*voice_, clip, ONCE);
    }
}

void AccessAudio::stop_voice() {
    silence_voice();
    update_ducking();
}

void AccessAudio::silence_voice() {
    voice_queue_.clear();
    stop(voice_);
}

bool AccessAudio::voice_speaking() const {
    return voice_ && mixer_.is_playing(*voice_);
}

bool AccessAudio::voice_idle() const {
    return voice_queue_.empty() && !voice_speaking();
}

// The loops that sound now follow the voice down as it starts and back up as it ends.
void AccessAudio::update_ducking() {
    // ducked_ flips only when the speaking state changes, so calls in a steady state send no
    // volumes. Loops that are not playing are skipped; they take the current gain at their next
    // set_loop_volume.
    if (ducked_ == voice_speaking())
        return;
    ducked_ = !ducked_;
    for (const auto &channel : {horizontal_, vertical_, ambient_, proximity_}) {
        if (channel && mixer_.is_playing(*channel))
            apply_loop_volume(*channel);
    }
}

void AccessAudio::set_loop_volume(const std::optional<int> &channel, StereoVolume volume) {
    if (channel) {
        // The unducked volume is kept so the duck gain can be lifted later without losing it. at()
        // throws std::out_of_range for a channel outside the array.
        loop_volumes_.at(static_cast<size_t>(*channel)) = volume;
        apply_loop_volume(*channel);
    }
}

void AccessAudio::apply_loop_volume(int channel) {
    const StereoVolume volume = loop_volumes_.at(static_cast<size_t>(channel));
    const double gain = ducked_ ? VOICE_DUCK_GAIN : 1.0;
    mixer_.set_volume(channel, volume.left * gain, volume.right * gain);
}

// Only a silent channel is started, so calling this every frame keeps one loop running rather than
// restarting it. The volume must already be stored.
void AccessAudio::_ensure_loop(const std::optional<int> &channel, const std::string &reference) {
    if (!channel || mixer_.is_playing(*channel)) {
        return;
    }
    if (const ClipHandle clip = sound(reference)) {
        mixer_.play(*channel, clip, LOOPING);
    }
}

void AccessAudio::stop(const std::optional<int> &channel) {
    if (channel) {
        mixer_.stop(*channel);
    }
}

// Volumes are set before the loops are ensured: a volume stays until set again, so the end
// state is the same, and a loop that starts this frame is panned from its first sample.
void AccessAudio::update_guides(Vec2 player, const std::vector<GuideNode> &nodes, bool active) {
    if (!active || !enabled_ || nodes.empty()) {
        stop_guides();
        return;
    }
    const GuideNode &nearest = nearest_node(player, nodes);
    const double dx = nearest.slot.x - player.x;
    const double dy = nearest.slot.y - player.y;
    // dx and dy are slot minus player, so a negative dx keeps the left side loud.
    set_guide_volumes(dx, dy);
    _ensure_loop(horizontal_, "horizlock");
    _ensure_loop(vertical_, "vertical");
    update_lock(nearest, dx, dy);
}

void AccessAudio::set_guide_volumes(double dx, double dy) {
    const StereoVolume horizontal = pan_towards(dx, guide_volume(dx), GUIDE_PAN_DEPTH, GUIDE_RANGE);
    const double vertical = guide_volume(dy);
    set_loop_volume(horizontal_, horizontal);
    set_loop_volume(vertical_, {vertical, vertical});
}

// Chirps when an axis comes into line (each axis once per approach, judged against the lock
// state before this frame), and again at most every LOCK_REPEAT_MS while on the signal.
void AccessAudio::update_lock(const GuideNode &nearest, double dx, double dy) {
    const bool same = locked_signal_ == nearest.path_id;
    const bool new_x = std::abs(dx) <= AXIS_LOCK_DISTANCE;
    const bool new_y = std::abs(dy) <= AXIS_LOCK_DISTANCE;
    // Example: with x_locked_ false and dx 15, a chirp plays; next frame dx 10 finds x_locked_
    // true on the same path and stays quiet. A change of nearest path, or an empty locked_signal_,
    // re-arms both axes.
    const bool newly_aligned = (new_x && (!x_locked_ || !same)) || (new_y && (!y_locked_ || !same));
    const bool on_node = std::hypot(dx, dy) <= NODE_LOCK_DISTANCE;
    const std::uint64_t now = clock_();
    // The first test stops the unsigned subtraction from wrapping when the clock reads earlier
    // than the last chirp. Since last_lock_ms_ starts at 0, a repeat is not due before the clock
    // reaches 4000.
    const bool repeat_due =
        on_node && now >= last_lock_ms_ && now - last_lock_ms_ >= LOCK_REPEAT_MS;
    if (newly_aligned || repeat_due) {
        play_sfx("lockon", CHIRP_VOLUME);
        last_lock_ms_ = now;
    }
    x_locked_ = new_x;
    y_locked_ = new_y;
    locked_signal_ = nearest.path_id;
}

void AccessAudio::update_environment(Vec2 player, const std::vector<GuideNode> &nodes,
                                     bool active) {
    if (!active) {
        stop_environment();
        return;
    }
    set_loop_volume(ambient_, {AMBIENT_VOLUME, AMBIENT_VOLUME});
    _ensure_loop(ambient_, "aether");
    if (nodes.empty()) {
        stop(proximity_);
        return;
    }
    const Point slot = nearest_node(player, nodes).slot;
    // Example: at 165 from the slot, half of PROXIMITY_RANGE, closeness is 0.5 and 0.5^1.6 ≈ 0.33,
    // so the volume is about 0.20. The exponent makes the noise rise steeply near the slot.
    const double closeness =
        std::max(0.0, 1.0 - std::sqrt(squared_distance(player, slot)) / PROXIMITY_RANGE);
    const double volume = std::pow(closeness, PROXIMITY_EXPONENT) * PROXIMITY_PEAK_VOLUME;
    const StereoVolume proximity =
        pan_towards(slot.x - player.x, volume, PROXIMITY_PAN_DEPTH, PROXIMITY_RANGE);
    set_loop_volume(proximity_, proximity);
    _ensure_loop(proximity_, "brown_noise");
}

void AccessAudio::sample_loop(int channel, const std::string &reference, double volume) {
    // The channel is taken afresh, so it need not be one of this object's and works only while the
    // output is open now. Its volume is stored and scaled by the current duck state like a loop's.
    const std::optional<int> taken = take_channel(channel);
    const ClipHandle clip = taken ? sound(reference) : nullptr;
    if (!clip)
        return;
    set_loop_volume(taken, {volume, volume});
    mixer_.play(*taken, clip, ONCE);
}

void AccessAudio::stop_guides() {
    stop(horizontal_);
    stop(vertical_);
    x_locked_ = false;
    y_locked_ = false;
    locked_signal_.reset();
}

// The stored loop volumes stay; update_environment sets them again before restarting the loops.
void AccessAudio::stop_environment() {
    stop(ambient_);
    stop(proximity_);
}

} // namespace zanto
