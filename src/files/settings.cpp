/*
 * Converts between a settings JSON object and Settings, in both directions, using the same key
 * tables. VOLUME_KEYS and SWITCHES drive both the reading and the writing loops, so a name can
 * only change in one place. SettingsReader keeps the parsed object and the caller's fault list.
 * Each of its methods looks up one member and overwrites the default only when the value can be
 * used; otherwise it appends a short phrase. settings_from_json runs the reader over every known
 * member, then keeps the rest in unknown. settings_json writes the known members from the tables
 * and copies the unknown ones after them.
 */
#include "files/settings.h"

#include "engine/json_file.h"

#include <algorithm>
#include <cmath>

namespace zanto {
namespace {

// Indexed by the Volume value, so this order must follow the enum; volume_key and both loops over
// volumes rely on it.
constexpr std::array<const char *, VOLUME_COUNT> VOLUME_KEYS{"master_volume",  "voice_volume",
                                                             "effects_volume", "guides_volume",
                                                             "music_volume",   "ambient_volume"};

// A switch of the file: its name and where it lives in the settings.
struct Switch {
    const char *key;
    // A pointer to member lets one table entry both read and write its bool, through
    // settings.*each.value.
    bool Settings::*value;
};

// A bool added to Settings but not listed here is neither read from nor written to the file.
constexpr std::array<Switch, 7> SWITCHES{{
    {"accessibility_audio", &Settings::accessibility_audio},
    {"speech", &Settings::speech},
    {"captions", &Settings::captions},
    {"high_contrast", &Settings::high_contrast},
    {"large_text", &Settings::large_text},
    {"fullscreen", &Settings::fullscreen},
    {"controller", &Settings::controller},
}};

constexpr const char *CAPTION_SIZE_KEY = "caption_size";
constexpr const char *KEYS_KEY = "keys";
// Indexed by the CaptionSize value: normal is 0 and large is 1.
constexpr std::array<const char *, 2> CAPTION_SIZE_NAMES{"normal", "large"};

// Clamps to 0..100, then rounds to the nearest step of ten. For example, 47 gives 4.7, which
// rounds to 5, so 50. A value of 45 gives 4.5, and lround rounds halves away from zero, so 50.
// Negative values give 0, and 250 gives 100.
int nearest_volume(double percent) {
    const double clamped = std::clamp(percent, 0.0, static_cast<double>(VOLUME_MAX));
    return VOLUME_STEP * static_cast<int>(std::lround(clamped / VOLUME_STEP));
}

// Known names are kept out of unknown, so the value written for them is the one read or defaulted
// by SettingsReader.
bool is_known(const std::string &key) {
    const auto named = [&key](const char *name) { return key == name; };
    return std::any_of(VOLUME_KEYS.begin(), VOLUME_KEYS.end(), named) ||
           std::any_of(SWITCHES.begin(), SWITCHES.end(),
                       [&key](const Switch &each) { return key == each.key; }) ||
           key == CAPTION_SIZE_KEY || key == KEYS_KEY;
}

// Reads the members this game knows, one by one, noting each that cannot be used.
class SettingsReader {
public:
    // Holds references only, so the object and the fault list must outlive the reader.
    SettingsReader(const Json &object, std::vector<std::string> &faults)
        : object_(object), faults_(faults) {}

    // A missing member leaves the default. A value between steps is still used, after rounding,
    // but is reported. For example, 55 becomes 60 with the fault "master_volume 55 became 60". A
    // whole step such as 50.0 compares equal to 50 and adds no fault.
    void volume(Volume which, int &into) {
        const char *key = volume_key(which);
        const Json *value = find(key);
        if (value == nullptr)
            return;
        if (!value->is_number())
            return refuse(key, *value, "is not a number");
        const int read = nearest_volume(value->get<double>());
        if (read != value->get<double>())
            faults_.push_back(std::string(key) + " " + json_excerpt(*value) + " became " +
                              std::to_string(read));
        into = read;
    }

    // Only a JSON boolean is taken: 1 or "true" are refused, and the default stays.
    void flag(const char *key, bool &into) {
        if (const Json *value = find(key))
            value->is_boolean() ? void(into = value->get<bool>())
                                : refuse(key, *value, "is not true or false");
    }

    // The matching index in CAPTION_SIZE_NAMES becomes the enum value. A non-string fails the
    // is_string test on every pass and falls through to the refusal.
    void caption_size(CaptionSize &into) {
        const Json *value = find(CAPTION_SIZE_KEY);
        if (value == nullptr)
            return;
        for (size_t size = 0; size < CAPTION_SIZE_NAMES.size(); ++size)
            if (value->is_string() && value->get<std::string>() == CAPTION_SIZE_NAMES[size]) {
                into = static_cast<CaptionSize>(size);
                return;
            }
        refuse(CAPTION_SIZE_KEY, *value, "is not \"normal\" or \"large\"");
    }

    // Any object is copied whole; its bindings are not checked here.
    void keys(Json &into) {
        if (const Json *value = find(KEYS_KEY))
            value->is_object() ? void(into = *value) : refuse(KEYS_KEY, *value, "is not an object");
    }

private:
    // Null when the member is absent; otherwise the pointer points into object_.
    const Json *find(const char *key) const {
        const auto found = object_.find(key);
        return found == object_.end() ? nullptr : &*found;
    }

    // Gives phrases such as "speech <excerpt> is not true or false".
    void refuse(const char *key, const Json &value, const char *why) {
        faults_.push_back(std::string(key) + " " + json_excerpt(value) + " " + why);
    }

    const Json &object_;
    std::vector<std::string> &faults_;
};

} // namespace

// Clamps after the step, so 90 moved by two steps gives 110, which becomes 100.
void Settings::step_volume(Volume which, int steps) {
    int &percent = volumes[static_cast<size_t>(which)];
    percent = std::clamp(percent + steps * VOLUME_STEP, 0, VOLUME_MAX);
}

const char *volume_key(Volume which) {
    return VOLUME_KEYS[static_cast<size_t>(which)];
}

// A non-object gives all defaults and one fault, and keeps no unknown members.
Settings settings_from_json(const Json &object, std::vector<std::string> &faults) {
    Settings settings;
    if (!object.is_object()) {
        faults.push_back("the file does not hold a JSON object");
        return settings;
    }
    SettingsReader reader(object, faults);
    for (size_t which = 0; which < VOLUME_COUNT; ++which)
        reader.volume(static_cast<Volume>(which), settings.volumes[which]);
    for (const Switch &each : SWITCHES)
        reader.flag(each.key, settings.*each.value);
    reader.caption_size(settings.caption_size);
    reader.keys(settings.keys);
    for (const auto &[key, value] : object.items())
        if (!is_known(key))
            settings.unknown[key] = value;
    return settings;
}

Json settings_json(const Settings &settings) {
    Json object = Json::object();
    for (size_t which = 0; which < VOLUME_COUNT; ++which)
        object[VOLUME_KEYS[which]] = settings.volumes[which];
    for (const Switch &each : SWITCHES)
        object[each.key] = settings.*each.value;
    object[CAPTION_SIZE_KEY] = CAPTION_SIZE_NAMES[static_cast<size_t>(settings.caption_size)];
    object[KEYS_KEY] = settings.keys;
    for (const auto &[key, value] : settings.unknown.items())
        object[key] = value;
    return object;
}

std::string settings_text(const Settings &settings) {
    return settings_json(settings).dump(2, ' ', true) + "\n";
}

} // namespace zanto
