/*
 * Finds, reads and writes the settings file. A file that is not there at all gives the defaults
 * with no message. Otherwise the file is parsed with a size cap, and settings_of turns the
 * reader's faults into one message. Each exception is caught and gives the defaults with a
 * message. Writing first creates the folders, then replaces the file atomically, and prefixes any
 * failure text.
 */
#include "files/settings_file.h"

#include "engine/json_file.h"
#include "engine/out_of_memory.h"
#include "files/atomic_file.h"

#include <cstdlib>

namespace zanto {
namespace {

const std::string WRITE_FAILURE_PREFIX = "Could not save the settings: ";
// A message names this many of the faults a file has, and counts the rest.
constexpr size_t FAULTS_NAMED = 3;

// With five faults a to e, the message is "Settings file <path>: a; b; c; and 2 more".
std::string faults_message(const std::filesystem::path &file,
                           const std::vector<std::string> &faults) {
    std::string message = "Settings file " + file.string() + ": ";
    for (size_t at = 0; at < faults.size() && at < FAULTS_NAMED; ++at)
        message += (at == 0 ? "" : "; ") + faults[at];
    if (faults.size() > FAULTS_NAMED)
        message += "; and " + std::to_string(faults.size() - FAULTS_NAMED) + " more";
    return message;
}

// Every failure path drops any partial result and uses the default settings.
SettingsRead defaults_because(const std::string &fault) {
    return {Settings{}, fault + "; the default settings are used"};
}

// The settings of a parsed document, with one message for all that was wrong in it.
SettingsRead settings_of(const Json &document, const std::filesystem::path &file) {
    std::vector<std::string> faults;
    // The message stays empty when the reader found no faults.
    SettingsRead read{settings_from_json(document, faults), std::nullopt};
    if (!faults.empty())
        read.message = faults_message(file, faults);
    return read;
}

// Not there at all: not even a link to nothing.
bool missing(const std::filesystem::path &file) {
    // symlink_status does not follow links, so a dangling link is not "missing". It goes on to the
    // read, and the failure there is reported.
    std::error_code error;
    return std::filesystem::symlink_status(file, error).type() ==
           std::filesystem::file_type::not_found;
}

std::optional<std::string> make_folders(const std::filesystem::path &file) {
    std::error_code error;
    if (file.has_parent_path())
        std::filesystem::create_directories(file.parent_path(), error);
    // The error is set only when folders were asked for, so a bare file name with no parent folder
    // yields no fault.
    return error ? std::optional(file.parent_path().string() + ": " + error.message())
                 : std::nullopt;
}

} // namespace

std::filesystem::path settings_file_path() {
    const char *config = std::getenv("XDG_CONFIG_HOME");
    const char *home = std::getenv("HOME");
    // Only absolute values are used; a relative or empty XDG_CONFIG_HOME falls back to HOME.
    if (config != nullptr && *config == '/')
        return std::filesystem::path(config) / "zanto" / SETTINGS_FILE_NAME;
    if (home != nullptr && *home == '/')
        return std::filesystem::path(home) / ".config" / "zanto" / SETTINGS_FILE_NAME;
    return {};
}

SettingsRead read_settings_file(const std::filesystem::path &file) {
    if (missing(file))
        return {};
    try {
        return settings_of(read_json_object_file(file, MAX_SETTINGS_FILE_BYTES), file);
    } catch (const ContentError &fault) {
        return defaults_because("Settings file " + std::string(fault.what()));
    } catch (const std::exception &fault) {
        return defaults_because("Settings file " + file.string() + ": " + fault.what());
    }
}

SettingsRead read_settings_text(std::string_view text, const std::filesystem::path &file) {
    try {
        return guard_memory(file, [&] { return settings_of(parse_json_text(text), file); });
    } catch (const ContentError &fault) {
        return defaults_because("Settings file " + file.string() + ": " + fault.what());
    }
}

std::optional<std::string> write_settings_file(const std::filesystem::path &file,
                                               const Settings &settings,
                                               const ChunkWriter &write_chunk) {
    // When the folders cannot be made, no write is tried.
    std::optional<std::string> fault = make_folders(file);
    if (!fault) {
        try {
            fault = replace_file_atomically(file, settings_text(settings), write_chunk);
        } catch (const std::exception &error) {
            fault = error.what();
        }
    }
    return fault ? std::optional(WRITE_FAILURE_PREFIX + *fault) : std::nullopt;
}

} // namespace zanto
