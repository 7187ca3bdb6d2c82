// The real game binary installed into a scratch prefix with a copy of the shipped data: its
// own story files and backgrounds, and the generated sounds linked in place. It saves under the
// prefix, never over a player's save.
#pragma once

#include "support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace zanto::testing {

namespace fs = std::filesystem;

struct RunResult {
    int exit_status = -1;
    std::string output; // what it printed on the standard output
    std::string errors; // and on the error stream
};

inline std::string file_text(const fs::path &file) {
    std::ifstream stream(file);
    std::ostringstream text;
    text << stream.rdbuf();
    return text.str();
}

// Runs a shell command, keeping what it prints in files of the scratch folder.
inline RunResult run_command(const std::string &command, const fs::path &scratch) {
    const fs::path output = scratch / "stdout.txt";
    const fs::path errors = scratch / "stderr.txt";
    const int status =
        std::system((command + " >'" + output.string() + "' 2>'" + errors.string() + "'").c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, file_text(output), file_text(errors)};
}

// A scratch install laid out as `cmake --install` lays it out: <prefix>/games/zanto and
// <prefix>/share/games/zanto/zanto_port.
class InstalledGame {
public:
    InstalledGame() {
        fs::create_directories(binary().parent_path());
        fs::copy_file(ZANTO_BINARY, binary());
        fs::create_directories(data_root());
        fs::copy(fs::path(ZANTO_SOURCE_DATA_ROOT) / "data", data_root() / "data",
                 fs::copy_options::recursive);
        const fs::path assets = fs::path(ZANTO_SOURCE_DATA_ROOT) / "assets";
        if (fs::exists(assets / "images")) {
            fs::create_directories(data_root() / "assets");
            fs::copy(assets / "images", data_root() / "assets" / "images",
                     fs::copy_options::recursive);
        }
        if (fs::exists(assets / "audio"))
            fs::create_directory_symlink(assets / "audio", data_root() / "assets" / "audio");
    }

    fs::path binary() const { return prefix_.path() / ZANTO_INSTALLED_GAME_FOLDER / "zanto"; }
    fs::path data_root() const { return prefix_.path() / ZANTO_INSTALLED_DATA_ROOT; }
    fs::path data_file(const char *name) const { return data_root() / "data" / name; }
    fs::path save_file() const { return prefix_.path() / "ZANTO Skelda Port" / "savegame.json"; }
    const fs::path &prefix() const { return prefix_.path(); }

    // Variables that keep the save file, the settings and the caches inside the prefix.
    std::string private_places() const {
        return "LOCALAPPDATA='" + prefix_.path().string() + "' XDG_CACHE_HOME='" +
               (prefix_.path() / "cache").string() + "' XDG_CONFIG_HOME='" +
               config_folder().string() + "'";
    }
    fs::path config_folder() const { return prefix_.path() / "config"; }
    fs::path settings_file() const { return config_folder() / "zanto" / "settings.json"; }

    // Runs the game with the arguments; environment (NAME=value ...) adds to the defaults or
    // overrides them.
    RunResult run(const std::string &arguments, const std::string &environment = "") const {
        return run_command("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + private_places() + " " +
                               environment + " '" + binary().string() + "' " + arguments,
                           prefix_.path());
    }

private:
    TempDir prefix_;
};

} // namespace zanto::testing
