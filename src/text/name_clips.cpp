/*
 * Turns a display name into the clip key that speaks it. find_name_clip looks the trimmed,
 * lower-cased name up in NAME_CLIPS and falls back on story_name_clip, which builds the story's
 * own key from the same name.
 */
#include "text/name_clips.h"

#include "text/text.h"

#include <algorithm>

namespace zanto {
namespace {

constexpr std::string_view STORY_NAME_PREFIX = "name-";

} // namespace

std::optional<std::string> find_name_clip(std::string_view display_name) {
    const std::string key = lower_ascii(trim_space(display_name));
    if (key.empty())
        return std::nullopt;
    const auto *entry = std::find_if(NAME_CLIPS.begin(), NAME_CLIPS.end(),
                                     [&](const auto &name_clip) { return name_clip.first == key; });
    if (entry == NAME_CLIPS.end())
        return story_name_clip(key);
    return std::string(entry->second);
}

std::string story_name_clip(std::string_view display_name) {
    std::string key(STORY_NAME_PREFIX);
    bool after_blank = false;
    // A blank only marks that a dash is due, and the dash is written before the next letter. A run
    // of blanks therefore gives one dash, and none is left at the end, so "Mara   Lee" gives
    // "name-mara-lee".
    for (const char c : lower_ascii(trim_space(display_name))) {
        if (is_space(c)) {
            after_blank = true;
            continue;
        }
        if (after_blank)
            key += '-';
        key += c;
        after_blank = false;
    }
    return key;
}

} // namespace zanto
