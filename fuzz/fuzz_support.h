// What the fuzz targets share: a private scratch folder for the files a reader is handed, and
// a player that walks a loaded story by the switchboard's first choice and checks that its
// save text reads back to the same record. A failed check traps, so libFuzzer keeps the input.
#pragma once

#include "engine/save_record.h"
#include "engine/story_engine.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace zanto::fuzz {

// A folder of this process under the temporary directory (or under base), removed when the
// process exits.
class ScratchFolder {
public:
    explicit ScratchFolder(
        const std::filesystem::path &base = std::filesystem::temp_directory_path())
        : path_(base / ("zanto-fuzz-" + std::to_string(getpid()))) {
        std::filesystem::create_directories(path_);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder &) = delete;
    ScratchFolder &operator=(const ScratchFolder &) = delete;

    // The path of a file in the folder, written with exactly these bytes.
    std::filesystem::path write(const char *name, std::string_view bytes) const {
        const std::filesystem::path file = path_ / name;
        std::ofstream(file, std::ios::binary | std::ios::trunc)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return file;
    }
    // Removes a file of the folder when it is there.
    void remove(const char *name) const {
        std::error_code ignored;
        std::filesystem::remove(path_ / name, ignored);
    }
    const std::filesystem::path &path() const { return path_; }

private:
    std::filesystem::path path_;
};

// The whole contents of a file; empty when it cannot be read.
inline std::string file_bytes(const std::filesystem::path &file) {
    std::ifstream stream(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

// Stops the run with the input kept as a finding when a property does not hold.
inline void require(bool holds) {
    if (!holds)
        __builtin_trap();
}

// Confirms the connection that the switchboard selects first, as a player who only presses
// Enter would.
inline void connect_preferred(StoryEngine &engine, const Signal &signal,
                              const std::vector<Connection> &choices) {
    const Connection &chosen = choices[StoryEngine::preferred_index(signal, choices)];
    engine.finish_connection(signal, chosen, signal.hijack);
}

// Plays up to a bounded number of steps, hearing every hijack and intercepting the first
// signal on the field; stops where the story cannot advance.
inline void play_preferred_choices(StoryEngine &engine) {
    for (int step = 0; step < 64 && !engine.state().game_over; ++step) {
        if (const Signal *hijack = engine.state().queued_hijack) {
            engine.begin_hijack(*hijack);
            const HijackOutcome outcome = engine.end_hijack_broadcast(*hijack);
            if (outcome.end == HijackEnd::Blocked)
                return;
            if (outcome.end == HijackEnd::Switchboard)
                connect_preferred(engine, *hijack, outcome.connections);
        } else if (!engine.state().active.empty()) {
            const Signal &signal = *engine.state().active.front();
            const std::vector<Connection> choices = engine.accept_interception(signal);
            if (choices.empty())
                return;
            connect_preferred(engine, signal, choices);
        } else {
            return;
        }
    }
}

} // namespace zanto::fuzz
