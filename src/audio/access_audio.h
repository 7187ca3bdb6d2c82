// The game's accessibility sound: voice prompts spoken one after another, sound effects, the
// F2 switch, the two positional guide tones with their lock-on chirp, and the Aether's ambient
// loop and proximity noise. It owns mixer channels 2 to 7 and is driven once per frame. While a
// voice clip speaks, the loops beneath it are turned down so the words stand out.
#pragma once

#include "audio/geometry.h"
#include "audio/mixer.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace zanto {

// One active signal as the guides see it: its path id and the node slot it sits on.
struct GuideNode {
    std::int64_t path_id = 0;
    Point slot;
};

// A channel's left and right volume, 0.0 to 1.0.
struct StereoVolume {
    double left = 0.0;
    double right = 0.0;
};

class AccessAudio {
public:
    // Audio reference to sound file, or nothing when the manifest has no entry.
    using Resolver = std::function<std::optional<std::string>(const std::string &)>;
    // Milliseconds on the game's tick.
    using Clock = std::function<std::uint64_t()>;
    // Hears of a sound file that cannot be decoded, once per file.
    using Report = std::function<void(const std::string &)>;

    static constexpr int VOICE_CHANNEL = 2;
    static constexpr int SFX_CHANNEL = 3;
    static constexpr int HORIZONTAL_CHANNEL = 4;
    static constexpr int VERTICAL_CHANNEL = 5;
    static constexpr int AMBIENT_CHANNEL = 6;
    static constexpr int PROXIMITY_CHANNEL = 7;

    // Distance along one axis at which a guide tone has faded to silence.
    static constexpr double GUIDE_RANGE = 280.0;
    // An axis is in line when the distance along it is at most this.
    static constexpr double AXIS_LOCK_DISTANCE = 20.0;
    // The receiver is on a signal when the straight-line distance is at most this.
    static constexpr double NODE_LOCK_DISTANCE = 90.0;
    // Least time between two repeated chirps while the receiver stays on a signal.
    static constexpr std::uint64_t LOCK_REPEAT_MS = 4000;

    static constexpr double DEFAULT_SFX_VOLUME = 0.7;
    static constexpr double SWITCH_SFX_VOLUME = 1.0;
    static constexpr double VOICE_VOLUME = 1.0;
    static constexpr double GUIDE_PEAK_VOLUME = 0.55;
    static constexpr double GUIDE_PAN_DEPTH = 0.8;
    static constexpr double PROXIMITY_RANGE = 330.0;
    static constexpr double PROXIMITY_EXPONENT = 1.6;
    static constexpr double PROXIMITY_PEAK_VOLUME = 0.62;
    static constexpr double PROXIMITY_PAN_DEPTH = 0.75;
    static constexpr double AMBIENT_VOLUME = 0.32;
    static constexpr double CHIRP_VOLUME = 0.55;
    // The gain of the guide tones, the ambient loop and the proximity noise while a voice clip
    // speaks (about -14 dB): a name spoken over the guides stands well clear of them.
    static constexpr double VOICE_DUCK_GAIN = 0.2;

    // Takes channels 2 to 7 only if the mixer's output is open now; otherwise stays silent.
    AccessAudio(Mixer &mixer, Resolver resolver, Clock clock, Report report = {});

    // Whether accessibility audio (voice, guides, chirp) is switched on.
    bool enabled() const { return enabled_; }

    // The decoded clip for an audio reference, loaded once and cached; empty when it fails.
    // A file that fails is asked for again on the next request (the mixer decodes it again only
    // once it has changed), and reported the first time.
    ClipHandle sound(const std::string &reference);
    // Switches accessibility audio, stopping the guides, and silencing the voice when off;
    // announces the new setting with "access-on" or "access-off" when asked.
    void set_enabled(bool enabled, bool announce = true);
    // Plays one effect on the effects channel, cutting off the one before; works when off too.
    void play_sfx(const std::string &reference, double volume = DEFAULT_SFX_VOLUME);
    // Queues voice clips to be spoken one after another; by default replaces what is spoken.
    void speak(const std::vector<std::string> &references, bool replace = true);
    // Speaks the recorded name of a display name; a name without a recording is silent.
    void speak_name(const std::string &name, bool replace = true);
    // Starts the next queued voice clip once the voice channel has fallen silent.
    void update_voice();
    // Silences the voice and forgets what was queued.
    void stop_voice();
    // True when nothing is queued and nothing is being spoken.
    bool voice_idle() const;

    // One frame of the alignment tones and the lock-on chirp; silent unless active and on.
    void update_guides(Vec2 player, const std::vector<GuideNode> &nodes, bool active);
    // One frame of the ambient loop and the proximity noise; silent unless active.
    void update_environment(Vec2 player, const std::vector<GuideNode> &nodes, bool active);
    // Plays a loop's sound once on its channel at the given volume: a sample of how loud that
    // loop is heard, while the loops themselves are still.
    void sample_loop(int channel, const std::string &reference, double volume);
    // Stops both guide tones and forgets the lock state.
    void stop_guides();
    // Stops the ambient loop and the proximity noise.
    void stop_environment();

private:
    std::optional<int> take_channel(int channel) const;
    void start_next_voice_clip();
    void silence_voice();
    bool voice_speaking() const;
    void update_ducking();
    void set_loop_volume(const std::optional<int> &channel, StereoVolume volume);
    void apply_loop_volume(int channel);
    void _ensure_loop(const std::optional<int> &channel, const std::string &reference);
    void stop(const std::optional<int> &channel);
    void set_guide_volumes(double dx, double dy);
    void update_lock(const GuideNode &nearest, double dx, double dy);

    Mixer &mixer_;
    Resolver resolver_;                                 // audio reference to file path
    Clock clock_;                                       // the game's millisecond tick
    Report report_;                                     // hears of undecodable files
    std::unordered_set<std::string> reported_;          // files already reported
    bool enabled_ = true;                               // the accessibility-audio switch
    std::unordered_map<std::string, ClipHandle> cache_; // lower-cased reference to loaded clip
    std::deque<std::string> voice_queue_;               // voice clips still to be spoken
    std::optional<int> voice_;                          // voice clips
    std::optional<int> sfx_;                            // effects, the chirp included
    std::optional<int> horizontal_;                     // horizontal guide loop
    std::optional<int> vertical_;                       // vertical guide loop
    std::optional<int> ambient_;                        // the Aether's ambient loop
    std::optional<int> proximity_;                      // proximity noise loop
    bool x_locked_ = false;                     // the guided signal was in line horizontally
    bool y_locked_ = false;                     // the guided signal was in line vertically
    std::optional<std::int64_t> locked_signal_; // the signal the lock state belongs to
    std::uint64_t last_lock_ms_ = 0;            // tick of the last chirp
    std::array<StereoVolume, Mixer::CHANNEL_COUNT> loop_volumes_{}; // each loop's volume, unducked
    bool ducked_ = false; // the loops are turned down beneath a speaking voice
};

} // namespace zanto
