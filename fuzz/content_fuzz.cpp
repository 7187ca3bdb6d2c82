// Feeds arbitrary bytes to the story loader as game_data.json, then, when they load, plays the
// story by always taking the first choice and round-trips its save text. Bad content must end
// in a ContentError, never in a crash, a sanitizer report or another exception.
#include "engine/content.h"
#include "engine/save_record.h"
#include "engine/story_engine.h"

#include <cstdint>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

const std::filesystem::path &scratch_file() {
    static const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                              ("zanto-fuzz-" + std::to_string(getpid())) /
                                              "game_data.json";
    std::filesystem::create_directories(file.parent_path());
    return file;
}

// Plays up to a bounded number of steps, taking the first eligible connection each time.
void play_first_choices(zanto::StoryEngine &engine) {
    for (int step = 0; step < 64 && !engine.game_over; ++step) {
        if (const zanto::Signal *hijack = engine.queued_hijack) {
            engine.begin_hijack(*hijack);
            const auto choices = engine.eligible_connections(*hijack);
            if (!choices.empty())
                engine.finish_connection(*hijack, choices.front(), true);
            else if (hijack->connections.empty())
                engine.finish_hijack_without_connection(*hijack);
            else
                return; // blocked
        } else if (!engine.active.empty()) {
            const zanto::Signal &signal = *engine.active.front();
            const auto choices = engine.begin_normal_signal(signal);
            if (choices.empty()) {
                engine.cancel_normal_signal(signal);
                return;
            }
            engine.record_connection_rewards(choices.front());
            engine.finish_connection(signal, choices.front(), false);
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
    play_first_choices(engine);
    const zanto::SaveRecord saved = engine.to_save();
    const std::string text = zanto::save_text(saved);
    if (zanto::read_save_record(zanto::Json::parse(text)) != saved)
        __builtin_trap();
    return 0;
}
