// Feeds arbitrary bytes to CONTINUE's checked reader as the save file. A save it refuses must
// say why in one short line; a save it accepts is loaded into a story of its own, played by the
// switchboard's first choice, and saved again: that text must read back into the same record
// and give the same text once more.
#include "engine/content.h"
#include "files/save_file.h"
#include "fuzz_support.h"

namespace {

// A small story with an act change, a signal that survives it, a hijack with and without a
// connection, and rules on tags, so that saved masks, tags and acts all change what is played.
constexpr std::string_view STORY = R"({
  "signals": [
    {"path_id": 1, "id": 1, "user_name": "Mara", "soundtrack": "beacon-mara",
     "tag_changes": {"trust": 1}, "note": "harbour", "achievements": [0],
     "connections": [{"name": "Lighthouse", "mask": 1, "sound": "lighthouse-call"},
                     {"name": "Quay", "mask": 2, "tag_changes": {"fog": -1}}]},
    {"path_id": 2, "id": 64, "user_name": "Tomas", "soundtrack": "beacon-tomas",
     "comparisons": [{"origin": "trust", "operation": 1, "target_value": 1}],
     "connections": [{"name": "Station", "mask": 4, "sound": "station-call",
                      "comparisons": [{"origin": "fog", "operation": 4, "target_tag": "trust"}]}]},
    {"path_id": 3, "id": 3, "hijack": true, "asa_mask": 1, "generated_mask": 8,
     "preferred_connection": "Tower",
     "connections": [{"name": "Quay"}, {"name": "Tower", "required_mask": 4, "mask": 16}]},
    {"path_id": 4, "id": 4, "hijack": true, "asa_mask": 16, "note": "foghorn"},
    {"path_id": 5, "id": 5, "asa_mask": 8, "user_name": "Lars",
     "connections": [{"name": "Tower", "mask": 32, "achievements": [1]}]}
  ],
  "initial_tags": {"trust": 0, "fog": 3},
  "manager": {"initial_mask": 0},
  "act_tags": [1, 12, 32],
  "notes": {"harbour": "The harbour lights flicker.", "foghorn": "A foghorn from 1955."},
  "achievement_names": ["First contact", "Tower"]
})";

// The longest refusal a player may be shown beyond the save file's own path.
constexpr size_t MESSAGE_LIMIT = 1024;

const zanto::fuzz::ScratchFolder &folder() {
    static const zanto::fuzz::ScratchFolder scratch;
    return scratch;
}

const zanto::GameData &story() {
    static const zanto::GameData data =
        zanto::load_game_data(folder().write("game_data.json", STORY), false);
    return data;
}

void check_refusal(const zanto::SaveRead &read, const std::filesystem::path &file) {
    zanto::fuzz::require(!read.failure.empty());
    zanto::fuzz::require(read.failure.size() <= file.string().size() + MESSAGE_LIMIT);
    zanto::fuzz::require(read.failure.find('\n') == std::string::npos);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size) {
    const zanto::GameData &data = story();
    const std::filesystem::path file = folder().write(
        "savegame.json", std::string_view(reinterpret_cast<const char *>(bytes), size));
    const zanto::SaveRead read = zanto::read_save_file(file, data);
    if (!read.record) {
        check_refusal(read, file);
        return 0;
    }
    zanto::StoryEngine engine(data);
    engine.load_save(*read.record);
    zanto::fuzz::play_preferred_choices(engine);
    const zanto::SaveRecord saved = engine.to_save();
    const std::string text = zanto::save_text(saved);

    const zanto::SaveRead again =
        zanto::read_save_file(folder().write("savegame.json", text), data);
    zanto::fuzz::require(again.record && *again.record == saved);
    zanto::fuzz::require(zanto::save_text(*again.record) == text);
    return 0;
}
