// The spoken-name table: which recorded clip says a caller's or a destination's display name.
// Names are matched after trimming and lower-casing, so "  AMY'S PHONE " finds "amysphone". A
// name the table does not know is looked for in the story's media manifest under its own key,
// "name-" + the name in lower case with blanks as dashes ("Mara Lee" is "name-mara-lee").
#pragma once

#include <array>
#include <optional>
#include <string>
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

// The clip key that speaks a display name: its entry in NAME_CLIPS, else the story's own key
// (story_name_clip); nothing for a blank name. Whether the story has that clip is for the
// media manifest to say: a name has a recording when the manifest has this key.
std::optional<std::string> find_name_clip(std::string_view display_name);

// The key under which a story's media manifest holds the recording of a display name that is
// not in NAME_CLIPS: "name-" + the trimmed, lower-cased name, each run of blanks one dash.
std::string story_name_clip(std::string_view display_name);

} // namespace zanto
