// Where the game's data lives. Run from the source tree, the data root is the tree's own
// zanto_port folder; installed, it is the copy in the prefix's share/games folder, found from
// where the program itself lies, so a prefix moved elsewhere keeps working. The same test
// decides where the save file goes.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace zanto {

struct DataPlaces {
    std::filesystem::path root; // holds data/, assets/audio/ and assets/images/
    bool packaged = false;      // true for an installed copy, false when run in place
};

// Where an installed copy keeps the program and its data, relative to the install prefix.
extern const char *const INSTALLED_GAME_FOLDER;
extern const char *const INSTALLED_DATA_ROOT;

// Decides once, from where the running program lies, which data root it uses.
DataPlaces find_data_places();

// The same decision for a program at the given path (the seam for tests).
DataPlaces data_places_for(const std::filesystem::path &executable);

// The folder of a packaged game's save, under the user's local data folder.
inline constexpr const char *SAVE_FOLDER_NAME = "ZANTO Skelda Port";

// Looks up an environment variable: nothing when it is not set.
using Environment = std::function<std::optional<std::string>(const char *name)>;
// The process's own environment.
std::optional<std::string> process_environment(const char *name);

// Where the save file lies. Run in place: in the data root. Packaged: under LOCALAPPDATA when it
// is set (even empty, which means the working directory), else under the home directory.
std::filesystem::path save_file_path(bool packaged, const std::filesystem::path &root,
                                     const Environment &environment = process_environment);

} // namespace zanto
