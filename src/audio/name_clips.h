// The spoken-name table: which recorded clip says a caller's or a destination's display name.
// Names are matched after trimming and lower-casing, so "  AMY'S PHONE " finds "amysphone",
// while a name spelled differently (without its apostrophe, say) has no clip.
#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <utility>

namespace zanto {

// Display name (trimmed, lower case) and the clip key of its recording, in table order.
// "radio-braodcast" is spelled as its audio file is.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 39> NAME_CLIPS{{
    {"amy", "amy"},
    {"vincent", "vincent"},
    {"james", "james"},
    {"max", "max"},
    {"luigi", "luigi"},
    {"jen", "jen"},
    {"1955", "y1955"},
    {"1985", "y1985"},
    {"2015", "y2015"},
    {"percy", "percy"},
    {"louise", "louise"},
    {"percy (past)", "percy-p"},
    {"louise (past)", "louise-p"},
    {"island radio", "islandradio"},
    {"james (past)", "james-p"},
    {"pat", "pat"},
    {"pat (past)", "pat-p"},
    {"jen (past)", "jen-p"},
    {"layla", "layla"},
    {"lars", "lars"},
    {"radio hijack", "radiohijack"},
    {"radio tuner", "radiotuner"},
    {"vincent's broadcast", "vincent-broadcast"},
    {"island times", "island-times"},
    {"mayor's office", "mayorsoffice"},
    {"radio broadcast", "radio-braodcast"},
    {"pie in the sky", "pieinthesky"},
    {"james frost", "james-frost"},
    {"open mic", "openmic"},
    {"the device", "device"},
    {"tower", "tower"},
    {"invention", "invention"},
    {"radio station", "radiostation"},
    {"amy's phone", "amysphone"},
    {"nothing", "nothing"},
    {"amy (past)", "amy-p"},
    {"radio theater of wonders", "radiotheater"},
    {"vincent (past)", "vincent-p"},
    {"luigi (past)", "luigi-p"},
}};

// The clip key that speaks a display name, or nothing when the name has no recording.
std::optional<std::string_view> find_name_clip(std::string_view display_name);

} // namespace zanto
