// Feeds arbitrary bytes to the settings reader as the settings file. Whatever it finds, it gives
// settings within their ranges and at most one short message; the settings written back read
// again into the same settings with no message, and give the same text once more.
#include "files/settings_file.h"
#include "fuzz_support.h"

namespace {

// The longest message a player may be shown beyond the settings file's own path.
constexpr size_t MESSAGE_LIMIT = 1024;

const zanto::fuzz::ScratchFolder &folder() {
    static const zanto::fuzz::ScratchFolder scratch;
    return scratch;
}

void check_ranges(const zanto::Settings &settings) {
    for (const int volume : settings.volumes)
        zanto::fuzz::require(volume >= 0 && volume <= zanto::VOLUME_MAX &&
                             volume % zanto::VOLUME_STEP == 0);
    zanto::fuzz::require(settings.keys.is_object() && settings.unknown.is_object());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size) {
    const std::filesystem::path file = folder().write(
        "settings.json", std::string_view(reinterpret_cast<const char *>(bytes), size));
    const zanto::SettingsRead read = zanto::read_settings_file(file);
    check_ranges(read.settings);
    if (read.message) {
        zanto::fuzz::require(read.message->size() <= file.string().size() + MESSAGE_LIMIT);
        zanto::fuzz::require(read.message->find('\n') == std::string::npos);
    }

    zanto::fuzz::require(!zanto::write_settings_file(file, read.settings));
    const std::string text = zanto::fuzz::file_bytes(file);
    const zanto::SettingsRead again = zanto::read_settings_file(file);
    zanto::fuzz::require(!again.message && again.settings == read.settings);
    zanto::fuzz::require(zanto::settings_text(again.settings) == text);
    return 0;
}
