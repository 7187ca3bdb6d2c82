// Feeds arbitrary bytes to the story's readers. One input carries up to three files separated
// by form feeds (a byte no JSON text holds outside a string): game_data.json, then
// restored_content.json, then media_manifest.json; a file missing from the input is absent
// from the folder. What loads is played by the switchboard's first choice, its save text is
// read back, and every sound it names goes through the manifest's resolver. Bad content must
// end in a ContentError, never in a crash, a sanitizer report or another exception.
#include "engine/content.h"
#include "fuzz_support.h"

#include <array>
#include <optional>

namespace {

constexpr char FILE_SEPARATOR = '\f';
constexpr std::array<const char *, 3> FILE_NAMES = {"game_data.json", "restored_content.json",
                                                    "media_manifest.json"};

const zanto::fuzz::ScratchFolder &folder() {
    static const zanto::fuzz::ScratchFolder scratch;
    return scratch;
}

// Writes each part of the input to its file and removes the files the input does not carry;
// the last file takes the rest of the input, separators included.
void write_story_files(std::string_view input) {
    for (size_t part = 0; part < FILE_NAMES.size(); ++part) {
        if (input.data() == nullptr) {
            folder().remove(FILE_NAMES[part]);
            continue;
        }
        const size_t end =
            part + 1 == FILE_NAMES.size() ? std::string_view::npos : input.find(FILE_SEPARATOR);
        folder().write(FILE_NAMES[part], input.substr(0, end));
        input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
    }
}

template <typename Load> auto load_or_nothing(Load load) -> std::optional<decltype(load())> {
    try {
        return load();
    } catch (const zanto::ContentError &) {
        return std::nullopt;
    }
}

// Resolves a reference; a path found must come from the manifest entry of its audio key.
void check_resolution(const zanto::MediaManifest &manifest, std::string_view reference) {
    const auto path = zanto::resolve_audio(manifest, folder().path(), reference);
    if (!path)
        return;
    const auto entry = manifest.audio.find(zanto::audio_key(reference));
    zanto::fuzz::require(entry != manifest.audio.end() && *path == folder().path() / entry->second);
}

void resolve_story_sounds(const zanto::MediaManifest &manifest, const zanto::GameData &data) {
    for (const zanto::Signal &signal : data.signals) {
        check_resolution(manifest, signal.soundtrack);
        for (const zanto::Connection &connection : signal.connections)
            check_resolution(manifest, connection.sound);
    }
}

void play_and_round_trip(const zanto::GameData &data) {
    zanto::StoryEngine engine(data);
    zanto::fuzz::play_preferred_choices(engine);
    const zanto::SaveRecord saved = engine.to_save();
    const std::string text = zanto::save_text(saved);
    zanto::fuzz::require(zanto::read_save_record(zanto::Json::parse(text)) == saved);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size) {
    write_story_files(std::string_view(reinterpret_cast<const char *>(bytes), size));
    const auto data =
        load_or_nothing([] { return zanto::load_game_data(folder().path() / FILE_NAMES[0]); });
    const auto manifest =
        load_or_nothing([] { return zanto::load_media_manifest(folder().path() / FILE_NAMES[2]); });
    if (manifest) {
        for (const auto &[key, file] : manifest->audio)
            check_resolution(*manifest, "Voices/" + key);
        if (data)
            resolve_story_sounds(*manifest, *data);
    }
    if (data)
        play_and_round_trip(*data);
    return 0;
}
