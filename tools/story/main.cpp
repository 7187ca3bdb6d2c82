// zanto-story: plays a story in the terminal for its author, with the game's own engine and
// content loader and no screen or sound. Commands come one per line on standard input.
#include "story_output.h"

#include <iostream>
#include <optional>
#include <string_view>

namespace {

using zanto::story::StoryPlayer;

constexpr int USAGE_ERROR = 2;

const char *const USAGE = R"(usage: zanto-story play [--no-overlay] [--json] DATA_DIR
       zanto-story help

play  loads DATA_DIR/game_data.json as the game does (with restored_content.json beside it
      unless --no-overlay), starts a new story and reads one command per line from standard
      input until quit or the end of the input. Blank lines and lines starting with # are
      skipped. Commands:
)";

const char *const JSON_USAGE = R"(
--json  every command prints exactly one JSON object on one line:
          {"ok": true, "command": WORD, DETAILS..., "state": STATE}
          {"ok": false, "command": WORD, "error": TEXT, "state": STATE}
        STATE holds active, queued_hijack, switchboard, blocked, mask, tags, consumed,
        notes, achievements, act_index and game_over. tools/story/README.md lists every member.
)";

struct Options {
    bool json = false;
    bool overlay = true;
    std::string data_dir;
};

void print_usage(std::ostream &out) {
    out << USAGE;
    for (const std::string &line : zanto::story::command_summary())
        out << "        " << line << '\n';
    out << JSON_USAGE;
}

std::optional<Options> parse_play_options(int argc, char **argv) {
    Options options;
    for (int i = 2; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--json")
            options.json = true;
        else if (argument == "--no-overlay")
            options.overlay = false;
        else if (options.data_dir.empty() && !argument.starts_with("--"))
            options.data_dir = argument;
        else
            return std::nullopt;
    }
    if (options.data_dir.empty())
        return std::nullopt;
    return options;
}

bool is_command(const std::string &line) {
    const size_t start = line.find_first_not_of(" \t\r\n");
    return start != std::string::npos && line[start] != '#';
}

void print_lines(const std::vector<std::string> &lines) {
    for (const std::string &line : lines)
        std::cout << line << '\n';
    std::cout.flush();
}

void play(StoryPlayer &player, bool json) {
    if (!json)
        print_lines(zanto::story::describe_state(player));
    std::string line;
    while (!player.finished() && std::getline(std::cin, line)) {
        if (!is_command(line))
            continue;
        const zanto::story::StorySnapshot before = zanto::story::snapshot_of(player);
        const zanto::story::Reply reply = player.run(line);
        if (json)
            print_lines({zanto::story::json_answer(reply, player)});
        else
            print_lines(zanto::story::text_answer(reply, before, player));
    }
}

} // namespace

int main(int argc, char **argv) {
    const std::string_view command = argc > 1 ? argv[1] : "";
    if (command == "help" || command == "--help" || command == "-h") {
        print_usage(std::cout);
        return 0;
    }
    const auto options = command == "play" ? parse_play_options(argc, argv) : std::nullopt;
    if (!options) {
        print_usage(std::cerr);
        return USAGE_ERROR;
    }
    try {
        const zanto::GameData data = zanto::load_game_data(
            std::filesystem::path(options->data_dir) / "game_data.json", options->overlay);
        StoryPlayer player(data);
        play(player, options->json);
        return 0;
    } catch (const std::exception &error) {
        std::cerr << "zanto-story: " << error.what() << '\n';
        return 1;
    }
}
