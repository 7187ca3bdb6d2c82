// An author's own story, played with `zanto --data DIR`: the folder holding its game_data.json
// and companions, where its sounds and its save are, and the look at its files that tells the
// game they changed. The game writes nothing into the folder: its save lives in the player's
// own data folder, apart from the shipped story's save and from every other story's.
#pragma once

#include "engine/story_media.h"
#include "game/data_places.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace zanto {

// The files of a story folder that the game reads, and watches.
inline constexpr const char *STORY_FILES[] = {"game_data.json", "restored_content.json",
                                              "media_manifest.json"};

// The sounds of a story: recordings in DIR/recordings, then the story's own manifest (its paths
// relative to the folder above DIR, as the media generator lays them out), then the game's own
// manifest below its data root. The game's manifest must be readable; the story's may be missing.
// Throws ContentError.
StoryMedia load_story_media(const std::filesystem::path &game_root,
                            const std::filesystem::path &story);

// Where the save of a story played from a folder lies: a folder of its own, named after the
// story folder and a checksum of its full path, under "stories" in the packaged game's save
// folder ($LOCALAPPDATA, else the home folder). Two stories never share a save, and none is the
// shipped story's.
std::filesystem::path story_save_file(const std::filesystem::path &story,
                                      const Environment &environment = process_environment);

// What the game last saw of a story folder's files: for each, whether it was there, when it was
// last changed and its size.
struct StoryFileLook {
    bool present = false;
    std::filesystem::file_time_type changed{};
    std::uintmax_t size = 0;

    bool operator==(const StoryFileLook &) const = default;
};
using StoryLook = std::vector<StoryFileLook>;

// Looks at the story folder's files now.
StoryLook look_at_story(const std::filesystem::path &story);

} // namespace zanto
