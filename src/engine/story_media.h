// Where the game finds the sound of an audio reference. An author's recording dropped into the
// story's recordings folder comes first, then the story's own media manifest, then the game's,
// so a story of one's own keeps the game's prompts and effects while its new lines are voiced by
// whatever the author has so far.
#pragma once

#include "engine/content.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zanto {

// The extensions a recording may have, in the order they are preferred.
inline constexpr const char *RECORDING_EXTENSIONS[] = {".wav", ".ogg", ".flac", ".mp3"};
// The folder of a story's data folder that holds the author's recordings.
inline constexpr const char *RECORDINGS_FOLDER = "recordings";

class StoryMedia {
public:
    StoryMedia() = default;
    // Media found through one manifest whose paths are relative to root.
    StoryMedia(MediaManifest manifest, std::filesystem::path root);

    // Asks this manifest after those added before.
    void add_manifest(MediaManifest manifest, std::filesystem::path root);
    // Looks in a folder of recordings named after their audio keys ("name-mara.wav") before
    // any manifest; the folder is read now, so a recording added later counts from the next load.
    void add_recordings(const std::filesystem::path &folder);

    // The file an audio reference names, or nothing when no layer has it. Does not test that a
    // manifest's file exists.
    std::optional<std::filesystem::path> resolve(std::string_view reference) const;
    // Whether the reference is voiced by an author's recording.
    bool recorded(std::string_view reference) const;

private:
    struct Layer {
        MediaManifest manifest;
        std::filesystem::path root;
    };
    std::map<std::string, std::filesystem::path> recordings_; // audio key to recording
    std::vector<Layer> layers_;                               // asked in order
};

} // namespace zanto
