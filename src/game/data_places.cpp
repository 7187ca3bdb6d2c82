/*
 * Works out the data root and the save file location. find_data_places reads the running program's
 * path from /proc/self/exe and passes it to data_places_for. That function picks the installed
 * data next to the program when a data folder is there, and otherwise the source tree's.
 * save_file_path then uses the packaged flag to choose between the data root and a per-user
 * folder.
 */
#include "game/data_places.h"

#include "files/save_file.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace zanto {

const char *const INSTALLED_GAME_FOLDER = ZANTO_INSTALLED_GAME_FOLDER;
const char *const INSTALLED_DATA_ROOT = ZANTO_INSTALLED_DATA_ROOT;

namespace {

std::filesystem::path home_directory(const Environment &environment) {
    if (const auto home = environment("HOME"))
        return *home;
    const passwd *user = getpwuid(getuid());
    return user != nullptr && user->pw_dir != nullptr ? user->pw_dir : "";
}

} // namespace

DataPlaces data_places_for(const std::filesystem::path &executable) {
    // Installed as <prefix>/games/zanto with the data in <prefix>/share/games/zanto/zanto_port.
    const std::filesystem::path installed =
        (executable.parent_path() / ZANTO_DATA_ROOT_FROM_GAME).lexically_normal();
    std::error_code error;
    // An error while checking the folder counts as not installed instead of throwing.
    if (std::filesystem::is_directory(installed / "data", error))
        return {std::filesystem::weakly_canonical(installed), true};
    return {std::filesystem::weakly_canonical(ZANTO_SOURCE_DATA_ROOT), false};
}

DataPlaces find_data_places() {
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    // If the link cannot be read, an empty path is passed, so the installed check is made relative
    // to the working directory.
    return data_places_for(error ? std::filesystem::path() : executable);
}

std::optional<std::string> process_environment(const char *name) {
    const char *value = std::getenv(name);
    return value == nullptr ? std::nullopt : std::optional<std::string>(value);
}

std::filesystem::path save_file_path(bool packaged, const std::filesystem::path &root,
                                     const Environment &environment) {
    if (!packaged)
        return root / SAVE_FILE_NAME;
    // The home directory comes from HOME first, then from the password database. If none of these
    // gives a folder, the working directory is used below.
    std::filesystem::path base = environment("LOCALAPPDATA").value_or(home_directory(environment));
    if (base.empty())
        base = std::filesystem::current_path();
    return base / SAVE_FOLDER_NAME / SAVE_FILE_NAME;
}

} // namespace zanto
