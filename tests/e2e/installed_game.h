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
    std::string errors;
};

// A scratch install: <prefix>/bin/zanto and <prefix>/share/zanto/zanto_port.
class InstalledGame {
public:
    InstalledGame() {
        fs::create_directories(prefix_.path() / "bin");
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

    fs::path binary() const { return prefix_.path() / "bin" / "zanto"; }
    fs::path data_root() const { return prefix_.path() / "share" / "zanto" / "zanto_port"; }
    fs::path data_file(const char *name) const { return data_root() / "data" / name; }
    fs::path save_file() const { return prefix_.path() / "ZANTO Skelda Port" / "savegame.json"; }
    const fs::path &prefix() const { return prefix_.path(); }

    // Variables that keep the save file and the caches inside the prefix.
    std::string private_places() const {
        return "LOCALAPPDATA='" + prefix_.path().string() + "' XDG_CACHE_HOME='" +
               (prefix_.path() / "cache").string() + "'";
    }

    // Runs the game with the arguments; environment (NAME=value ...) adds to the defaults or
    // overrides them.
    RunResult run(const std::string &arguments, const std::string &environment = "") const {
        const fs::path errors = prefix_.path() / "stderr.txt";
        const std::string command =
            "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + private_places() + " " + environment +
            " '" + binary().string() + "' " + arguments + " 2>'" + errors.string() + "' >/dev/null";
        RunResult result;
        const int status = std::system(command.c_str());
        result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::ifstream stream(errors);
        std::ostringstream text;
        text << stream.rdbuf();
        result.errors = text.str();
        return result;
    }

private:
    TempDir prefix_;
};

} // namespace zanto::testing
