// The settings file: read once as the game starts, and replaced in one step after every change,
// so a crash never leaves half a file. Whatever is found there, the game starts: a file that is
// missing, empty, malformed, too large, not a regular file or unreadable gives the defaults, a
// bad value gives its default or the nearest allowed one, and one message tells what was wrong.
#pragma once

#include "files/file_io.h"
#include "files/settings.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zanto {

inline constexpr const char *SETTINGS_FILE_NAME = "settings.json";
// The settings and a generous set of key bindings fit in a few kilobytes; a file far larger is
// not a settings file.
inline constexpr std::uintmax_t MAX_SETTINGS_FILE_BYTES = std::uintmax_t{1} << 20;

// What reading the settings gave: the settings to play with, and a message when something in
// the file could not be used (none when the file was whole, or is not there yet).
struct SettingsRead {
    Settings settings;
    std::optional<std::string> message;
};

// Where the settings live: zanto/settings.json in XDG_CONFIG_HOME, else in ~/.config; empty
// when neither is known.
std::filesystem::path settings_file_path();

// Reads the settings file as described above; never throws.
SettingsRead read_settings_file(const std::filesystem::path &file);
// The same for the file's text, named file in the message.
SettingsRead read_settings_text(std::string_view text, const std::filesystem::path &file);

// Writes the settings, creating the file's folders: "Could not save the settings: …" on
// failure, else nothing. A symbolic link is written through and the file keeps its permissions.
std::optional<std::string> write_settings_file(const std::filesystem::path &file,
                                               const Settings &settings,
                                               const ChunkWriter &write_chunk = system_write);

} // namespace zanto
