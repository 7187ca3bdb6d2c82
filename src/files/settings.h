// What a player can set and have kept between plays: six volumes, the accessibility audio and
// speech switches, captions, high contrast, larger small text, full screen, the game controller
// switch and the key bindings. The values know their ranges and their JSON form; nothing here
// touches the disk, the sound or the screen.
#pragma once

#include "engine/readings.h"

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace zanto {

// The separate volumes, in the order the settings screen lists them.
enum class Volume { master, voice, effects, guides, music, ambient };
inline constexpr size_t VOLUME_COUNT = static_cast<size_t>(Volume::ambient) + 1;

// Volumes are whole percents in steps of ten.
inline constexpr int VOLUME_STEP = 10;
inline constexpr int VOLUME_MAX = 100;

enum class CaptionSize { normal, large };

struct Settings {
    std::array<int, VOLUME_COUNT> volumes{100, 100, 100, 100, 100, 100}; // percents
    bool accessibility_audio = true; // voice prompts and guides (F2)
    bool speech = true;              // texts spoken through the screen reader
    bool captions = true;            // what a transmission says, shown as it plays
    CaptionSize caption_size = CaptionSize::normal;
    bool high_contrast = false;    // plain dark backgrounds, brighter texts and shapes
    bool large_text = false;       // footers, hints and list rows at 18 px or more
    bool fullscreen = false;       // F11
    bool controller = true;        // game controllers steer the game
    Json keys = Json::object();    // the key bindings, kept exactly as the file has them
    Json unknown = Json::object(); // members of a newer game's file, written back as they were

    bool operator==(const Settings &) const = default;

    int volume(Volume which) const { return volumes[static_cast<size_t>(which)]; }
    // The volume as a gain from 0.0 to 1.0.
    double gain(Volume which) const { return volume(which) / static_cast<double>(VOLUME_MAX); }
    // Moves a volume by steps of ten, staying within 0 and 100.
    void step_volume(Volume which, int steps);
};

// The name of a volume in the settings file, e.g. "effects_volume".
const char *volume_key(Volume which);

// Settings read from a JSON object: every member that is missing or cannot be used takes its
// default, a volume out of range or between steps is brought to the nearest allowed one, and
// members this game does not know are kept. Each fault found is added to faults, in one short
// phrase.
Settings settings_from_json(const Json &object, std::vector<std::string> &faults);
// The settings as the file keeps them: the known members in a fixed order, then the unknown.
Json settings_json(const Settings &settings);
// The file's text: two-space indent, ASCII with \u escapes, a newline at the end.
std::string settings_text(const Settings &settings);

} // namespace zanto
