/*
 * Finds the file for an audio reference by asking a map of author recordings first, then each
 * manifest layer in the order it was added. add_recordings fills that map from one scan of a
 * folder, keyed by the audio_key of each file's stem, so resolve and recorded see only the files
 * present at that scan.
 */
#include "engine/story_media.h"

#include <algorithm>
#include <iterator>

namespace zanto {
namespace {

// The rank of a recording's extension, or nothing for a file that is no recording.
std::optional<size_t> extension_rank(const std::filesystem::path &file) {
    const std::string extension = file.extension().string();
    // The match is exact, so ".WAV" ranks as no recording.
    const auto found = std::ranges::find(RECORDING_EXTENSIONS, extension);
    if (found == std::end(RECORDING_EXTENSIONS))
        return std::nullopt;
    return static_cast<size_t>(std::distance(std::begin(RECORDING_EXTENSIONS), found));
}

} // namespace

StoryMedia::StoryMedia(MediaManifest manifest, std::filesystem::path root) {
    add_manifest(std::move(manifest), std::move(root));
}

void StoryMedia::add_manifest(MediaManifest manifest, std::filesystem::path root) {
    layers_.push_back({std::move(manifest), std::move(root)});
}

void StoryMedia::add_recordings(const std::filesystem::path &folder) {
    std::error_code error;
    std::map<std::string, size_t> ranks;
    for (const auto &entry : std::filesystem::directory_iterator(folder, error)) {
        const auto rank = extension_rank(entry.path());
        // With the error_code overloads a failed scan yields no entries and a failed file test
        // skips the file, rather than throwing.
        if (!rank || !entry.is_regular_file(error))
            continue;
        const std::string key = audio_key(entry.path().stem().string());
        const auto held = ranks.find(key);
        // A lower rank wins and a tie keeps the file seen first: name-mara.ogg (rank 1) then
        // name-mara.wav (rank 0) leaves the wav, and a later name-mara.mp3 (rank 3) is skipped.
        if (held != ranks.end() && held->second <= *rank)
            continue;
        ranks[key] = *rank;
        recordings_[key] = entry.path();
    }
}

std::optional<std::filesystem::path> StoryMedia::resolve(std::string_view reference) const {
    if (const auto recording = recordings_.find(audio_key(reference));
        recording != recordings_.end())
        return recording->second;
    for (const Layer &layer : layers_)
        if (auto path = resolve_audio(layer.manifest, layer.root, reference))
            return path;
    return std::nullopt;
}

bool StoryMedia::recorded(std::string_view reference) const {
    return recordings_.count(audio_key(reference)) != 0;
}

} // namespace zanto
