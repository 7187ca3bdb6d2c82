#include "game/data_places.h"

namespace zanto {

DataPlaces data_places_for(const std::filesystem::path &executable) {
    // Installed as <prefix>/bin/zanto with the data in <prefix>/share/zanto/zanto_port.
    const std::filesystem::path installed =
        executable.parent_path().parent_path() / ZANTO_INSTALL_DATA_ROOT;
    std::error_code error;
    if (std::filesystem::is_directory(installed / "data", error))
        return {std::filesystem::weakly_canonical(installed), true};
    return {std::filesystem::weakly_canonical(ZANTO_SOURCE_DATA_ROOT), false};
}

DataPlaces find_data_places() {
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    return data_places_for(error ? std::filesystem::path() : executable);
}

} // namespace zanto
