// The program entry: reads the command line, then builds the game and either runs it or, with
// --smoke-test, stops at once to show that everything could be built. --help and --version
// answer without building anything, so they work with no display and no sound.
#include "canvas/canvas.h"
#include "files/save_file.h"
#include "game/data_places.h"
#include "game/zanto_game.h"

#include <dlfcn.h>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace {

constexpr int USAGE_ERROR = 2;

struct Options {
    bool smoke_test = false; // build the game, then stop
    bool verbose = false;    // say how frames are presented, let library messages through
    bool help = false;       // print the usage and stop
    bool version = false;    // print the version and stop
    std::string story;       // --data: the folder of the story to play, empty for the game's own
};

constexpr std::pair<std::string_view, bool Options::*> SWITCHES[] = {
    {"--smoke-test", &Options::smoke_test},
    {"--verbose", &Options::verbose},
    {"--help", &Options::help},
    {"-h", &Options::help},
    {"--version", &Options::version},
};

constexpr std::string_view DATA_OPTION = "--data";

// The options given, or the one line that says which argument is not one.
std::variant<Options, std::string> read_options(int argc, char **argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == DATA_OPTION || argument.starts_with(std::string(DATA_OPTION) + "=")) {
            const bool joined = argument.size() > DATA_OPTION.size();
            if (!joined && i + 1 == argc)
                return "--data needs the folder of a story (zanto --help lists the options)";
            options.story = joined ? argument.substr(DATA_OPTION.size() + 1) : argv[++i];
            continue;
        }
        const auto known = std::ranges::find_if(
            SWITCHES, [argument](const auto &entry) { return entry.first == argument; });
        if (known == std::end(SWITCHES))
            return (argument.starts_with('-') ? "unknown option '" : "unexpected argument '") +
                   std::string(argument) + "' (zanto --help lists the options)";
        options.*(known->second) = true;
    }
    return options;
}

constexpr size_t TEXT_COLUMN = 26;
constexpr size_t LINE_WIDTH = 79;

// One entry of a list in the help: its name, then its text wrapped in a column of its own,
// starting on the next line when the name is too long for the column.
std::string entry(std::string_view name, std::string_view text) {
    std::string out = "  " + std::string(name);
    out += out.size() + 2 > TEXT_COLUMN ? '\n' + std::string(TEXT_COLUMN, ' ')
                                        : std::string(TEXT_COLUMN - out.size(), ' ');
    size_t column = TEXT_COLUMN;
    std::istringstream words{std::string(text)};
    bool started = false; // the text has a word already
    for (std::string word; words >> word; started = true) {
        if (started && column + 1 + word.size() > LINE_WIDTH) {
            out += '\n' + std::string(TEXT_COLUMN, ' ');
            column = TEXT_COLUMN;
        } else if (started) {
            out += ' ';
            ++column;
        }
        out += word;
        column += word.size();
    }
    return out + '\n';
}

std::string help_text() {
    const std::string save = std::string(zanto::SAVE_FOLDER_NAME) + "/" + zanto::SAVE_FILE_NAME;
    return "Usage: zanto [OPTION]...\n"
           "Steer a radio receiver across the Aether, intercept the callers and choose whom\n"
           "to connect them with. Every screen speaks, so the game can be played by ear.\n"
           "\nOptions:\n" +
           entry("--data DIR", "play the story in the folder DIR (its game_data.json, "
                               "restored_content.json, media_manifest.json and recordings/) "
                               "instead of the game's own; F6, or a change to its files, reads "
                               "it again") +
           entry("--smoke-test", "build the whole game (window, sound, story, media) and exit "
                                 "without playing: status 0 when it can start") +
           entry("--verbose", "tell on the error stream how frames reach the window, and let "
                              "the sound libraries' own messages through") +
           entry("-h, --help", "show this help and exit") +
           entry("--version", "show the version and exit") + "\nEnvironment:\n" +
           entry("ZANTO_RESTORED_CONTENT", "0 plays the story without its restoration overlay") +
           entry("ZANTO_RENDERER", "gpu or surface: frames reach the window through the "
                                   "graphics card, or through the window's own surface; "
                                   "chosen by the game when unset") +
           entry("LOCALAPPDATA", "where an installed game keeps its save folder (the home "
                                 "folder when unset)") +
           entry("XDG_CACHE_HOME", "where the game keeps its cache folder (~/.cache when unset)") +
           entry("XDG_CONFIG_HOME", "where the game keeps its settings (~/.config when unset)") +
           "\nFiles:\n" +
           entry(std::string("PREFIX/") + zanto::INSTALLED_GAME_FOLDER + "/zanto",
                 "the installed game; PREFIX is the folder it was installed into, which may "
                 "be moved as a whole") +
           entry(std::string("PREFIX/") + zanto::INSTALLED_DATA_ROOT + "/",
                 "the story (data/) and its sounds and pictures (assets/)") +
           entry("$LOCALAPPDATA/" + save, "the saved story of an installed game") +
           entry("~/" + save, "the same, when LOCALAPPDATA is unset") +
           entry("$LOCALAPPDATA/" + std::string(zanto::SAVE_FOLDER_NAME) + "/stories/",
                 "the saves of stories played with --data, one folder each, named after the "
                 "story's folder and a checksum of its path (under ~/ when LOCALAPPDATA is "
                 "unset)") +
           entry(std::string("zanto_port/") + zanto::SAVE_FILE_NAME,
                 "the saved story of a game run from its source tree") +
           entry("$XDG_CONFIG_HOME/zanto/settings.json",
                 "the player's settings (volumes, captions, contrast, keys), written on every "
                 "change; ~/.config/zanto/settings.json when XDG_CONFIG_HOME is unset") +
           entry("$XDG_CACHE_HOME/zanto/", "fonts chosen and backgrounds fitted to the canvas, "
                                           "kept between starts and safe to delete; in "
                                           "~/.cache/zanto/ when XDG_CACHE_HOME is unset");
}

// ALSA tells on the error stream of every sound device that it fails to open ("cannot find
// card '0'"), which means nothing to a player: the game says itself, in one line, that it
// plays without sound. The handler is set in the ALSA library that SDL will load, loaded here
// first and kept for the life of the process.
extern "C" void ignore_alsa_message(const char *, int, const char *, int, const char *, ...) {}

void quiet_sound_library() {
    void *alsa = dlopen("libasound.so.2", RTLD_NOW);
    if (alsa == nullptr)
        return;
    using Handler = void (*)(const char *, int, const char *, int, const char *, ...);
    const auto set_handler =
        reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler"));
    if (set_handler != nullptr)
        set_handler(ignore_alsa_message);
}

// Why a story folder cannot be played, or nothing when it has a story to load.
std::optional<std::string> story_folder_fault(const std::filesystem::path &story) {
    std::error_code error;
    if (!std::filesystem::is_directory(story, error))
        return story.string() + ": no such folder";
    if (!std::filesystem::exists(story / "game_data.json", error))
        return (story / "game_data.json").string() + ": no such file";
    return std::nullopt;
}

int play(const Options &options) {
    if (!options.story.empty())
        if (const auto fault = story_folder_fault(options.story))
            throw std::runtime_error(*fault);
    if (!options.verbose)
        quiet_sound_library();
    zanto::ZantoGame game(zanto::real_game_setup(options.story));
    if (options.verbose)
        std::cerr << "zanto: presenting through " << game.canvas->presentation_path() << '\n';
    if (!options.smoke_test)
        game.run();
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    const auto read = read_options(argc, argv);
    if (const auto *fault = std::get_if<std::string>(&read)) {
        std::cerr << "zanto: " << *fault << '\n';
        return USAGE_ERROR;
    }
    const Options &options = std::get<Options>(read);
    if (options.help) {
        std::cout << help_text();
        return 0;
    }
    if (options.version) {
        std::cout << "zanto " << ZANTO_VERSION << '\n';
        return 0;
    }
    try {
        return play(options);
    } catch (const std::exception &error) {
        std::cerr << "zanto: " << error.what() << '\n';
        return 1;
    }
}
