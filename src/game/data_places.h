// Where the game's data lives. Run from the source tree, the data root is the tree's own
// zanto_port folder; installed with `cmake --install`, it is the copy under the install
// prefix's share folder. The same test decides where the save file goes.
#pragma once

#include <filesystem>

namespace zanto {

struct DataPlaces {
    std::filesystem::path root; // holds data/, assets/audio/ and assets/images/
    bool packaged = false;      // true for an installed copy, false when run in place
};

// Decides once, from where the running program lies, which data root it uses.
DataPlaces find_data_places();

// The same decision for a program at the given path (the seam for tests).
DataPlaces data_places_for(const std::filesystem::path &executable);

} // namespace zanto
