/*
 * Decides where an author's story folder gets its sounds and its save, and snapshots the folder's
 * files so a later snapshot can be compared with it. load_story_media adds its sources in a fixed
 * order, and story_save_file derives a separate save path from the folder's full path.
 * look_at_story records presence, change time and size for each name in STORY_FILES, in that
 * order.
 */
#include "game/story_folder.h"

#include "files/checksum.h"
#include "files/save_file.h"

#include <algorithm>
#include <cctype>

namespace zanto {
namespace {

// The story folder's name as one safe path component: letters, digits, '-' and '_' kept, the
// rest '_'. A data folder named "data" is named after the folder above it.
std::string story_name(const std::filesystem::path &story) {
    // E.g. "/games/my story/data" gives "my story", then "my_story"; a path with an empty
    // filename, such as a root, gives "story".
    std::filesystem::path named = story;
    if (named.filename() == "data" && named.has_parent_path())
        named = named.parent_path();
    std::string name = named.filename().string();
    std::ranges::replace_if(
        name, [](char c) { return !std::isalnum(static_cast<unsigned char>(c)) && c != '-'; }, '_');
    return name.empty() ? "story" : name;
}

} // namespace

StoryMedia load_story_media(const std::filesystem::path &game_root,
                            const std::filesystem::path &story) {
    StoryMedia media;
    media.add_recordings(story / RECORDINGS_FOLDER);
    const std::filesystem::path own = story / "media_manifest.json";
    const std::filesystem::path shipped = game_root / "data" / "media_manifest.json";
    // The game's own story is in the game's data folder: its manifest is the game's, read once.
    std::error_code error;
    // If the two paths cannot be compared, equivalent returns false with error set, so the story's
    // manifest is still read.
    if (std::filesystem::exists(own, error) && !std::filesystem::equivalent(own, shipped, error))
        media.add_manifest(load_media_manifest(own), story.parent_path());
    media.add_manifest(load_media_manifest(shipped), game_root);
    return media;
}

std::filesystem::path story_save_file(const std::filesystem::path &story,
                                      const Environment &environment) {
    std::error_code error;
    // weakly_canonical accepts a path whose tail does not exist; only when it fails is the plain
    // absolute, normalised path used. A trailing separator leaves an empty filename, which is
    // dropped so the folder itself is named.
    std::filesystem::path full = std::filesystem::weakly_canonical(story, error);
    if (error)
        full = std::filesystem::absolute(story).lexically_normal();
    if (full.filename().empty())
        full = full.parent_path();
    // The first 8 characters of the path's checksum keep two folders of the same name apart.
    const std::string folder = story_name(full) + "-" + checksum_text(full.string()).substr(0, 8);
    const std::filesystem::path shipped_save = save_file_path(true, {}, environment);
    return shipped_save.parent_path() / "stories" / folder / SAVE_FILE_NAME;
}

StoryLook look_at_story(const std::filesystem::path &story) {
    StoryLook look;
    for (const char *name : STORY_FILES) {
        std::error_code error;
        StoryFileLook file;
        const std::filesystem::path path = story / name;
        // A missing file sets error, so present is false and size stays 0.
        file.changed = std::filesystem::last_write_time(path, error);
        file.present = !error;
        if (file.present)
            file.size = std::filesystem::file_size(path, error);
        look.push_back(file);
    }
    return look;
}

} // namespace zanto
