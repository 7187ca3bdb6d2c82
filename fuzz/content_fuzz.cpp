// Feeds arbitrary bytes to the story loader as game_data.json, then, when they load, plays the
// story by always taking the connection the switchboard selects first and round-trips its save
// text. Bad content must end in a ContentError, never in a crash, a sanitizer report or another
// exception.
#include "engine/content.h"
#include "engine/save_record.h"
#include "engine/story_engine.h"

#include <cstdint>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const std::filesystem::path &scratch_file() {
    static const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                              ("zanto-fuzz-" + std::to_string(getpid())) /
                                              "game_data.json";
    std::filesystem::create_directories(file.parent_path());
    return file;
}

// Confirms the connection that the switchboard selects first, as a player who only presses
// Enter would.
void connect_preferred(zanto::StoryEngine &engine, const zanto::Signal &signal,
                       const std::vector<zanto::Connection> &choices) {
    const zanto::Connection &chosen = choices[zanto::StoryEngine::preferred_index(signal, choices)];
    engine.record_connection_rewards(chosen);
    engine.finish_connection(signal, chosen, signal.hijack);
}

// Plays up to a bounded number of steps, hearing every hijack and intercepting the first
// signal on the field; stops where the story cannot advance.
void play_preferred_choices(zanto::StoryEngine &engine) {
    for (int step = 0; step < 64 && !engine.game_over; ++step) {
        if (const zanto::Signal *hijack = engine.queued_hijack) {
            engine.begin_hijack(*hijack);
            const zanto::HijackOutcome outcome = engine.end_hijack_broadcast(*hijack);
            if (outcome.end == zanto::HijackEnd::Blocked)
                return;
            if (outcome.end == zanto::HijackEnd::Switchboard)
                connect_preferred(engine, *hijack, outcome.connections);
        } else if (!engine.active.empty()) {
            const zanto::Signal &signal = *engine.active.front();
            const std::vector<zanto::Connection> choices = engine.accept_interception(signal);
            if (choices.empty())
                return;
            connect_preferred(engine, signal, choices);
        } else {
            return;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size) {
    std::ofstream(scratch_file(), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char *>(bytes), static_cast<std::streamsize>(size));
    zanto::GameData data;
    try {
        data = zanto::load_game_data(scratch_file(), false);
    } catch (const zanto::ContentError &) {
        return 0;
    }
    zanto::StoryEngine engine(data);
    play_preferred_choices(engine);
    const zanto::SaveRecord saved = engine.to_save();
    const std::string text = zanto::save_text(saved);
    if (zanto::read_save_record(zanto::Json::parse(text)) != saved)
        __builtin_trap();
    return 0;
}
