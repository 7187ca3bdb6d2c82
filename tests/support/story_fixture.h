// Builds a GameData from JSON text written in a test, through the real loader.
#pragma once

#include "engine/content.h"
#include "support/temp_dir.h"

#include <string>

namespace zanto::testing {

inline GameData story_from_json(const std::string &json) {
    TempDir dir;
    return load_game_data(dir.write("game_data.json", json), false);
}

} // namespace zanto::testing
