// Builds a GameData from JSON text written in a test, through the real loader.
#pragma once

#include "engine/content.h"
#include "engine/story_engine.h"
#include "support/temp_dir.h"

#include <string>
#include <vector>

namespace zanto::testing {

inline GameData story_from_json(const std::string &json) {
    TempDir dir;
    return load_game_data(dir.write("game_data.json", json), false);
}

// The path ids of the engine's active signals, in active order.
inline std::vector<int64_t> active_paths(const StoryEngine &engine) {
    std::vector<int64_t> paths;
    for (const Signal *signal : engine.state().active)
        paths.push_back(signal->path_id);
    return paths;
}

// The names of connections, in order; "?" for one without a name.
inline std::vector<std::string> names_of(const std::vector<Connection> &connections) {
    std::vector<std::string> names;
    for (const Connection &connection : connections)
        names.push_back(connection.name.value_or("?"));
    return names;
}

} // namespace zanto::testing
