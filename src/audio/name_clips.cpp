/*
 * Looks a display name up in NAME_CLIPS with trim_space and lower_ascii applied, returning the
 * clip key of the first matching entry in table order.
 */
#include "audio/name_clips.h"

#include "text/text.h"

#include <algorithm>

namespace zanto {

std::optional<std::string_view> find_name_clip(std::string_view display_name) {
    const std::string key = lower_ascii(trim_space(display_name));
    const auto *entry = std::find_if(NAME_CLIPS.begin(), NAME_CLIPS.end(),
                                     [&](const auto &name_clip) { return name_clip.first == key; });
    if (entry == NAME_CLIPS.end()) {
        return std::nullopt;
    }
    return entry->second;
}

} // namespace zanto
