// zanto-story: plays a story in the terminal for its author, with the game's own engine and
// content loader and no screen or sound, checks every play-through of a story for dead ends and
// unreachable content, and draws the story's map.
#include "author_commands.h"
#include "story_check.h"
#include "story_output.h"
#include "terminal_input.h"

#include <algorithm>
#include <iostream>
#include <optional>
#include <string_view>

namespace {

using zanto::story::StoryPlayer;

// The same value as author_commands.cpp's usage error, so wrong arguments exit with 2 whatever the
// command.
constexpr int USAGE_ERROR = 2;
// Keeps --max-seconds within unsigned before its cast: 1,000,000,000 is below 4,294,967,295.
constexpr size_t MOST_SECONDS = 1'000'000'000; // --max-seconds, about 30 years

// Ends at "Commands:" because print_usage appends the command summary, indented, right after it.
const char *const USAGE = R"(usage: zanto-story play [--no-overlay] [--json] DATA_DIR
       zanto-story check [--no-overlay] [--json] [--max-states N] [--max-seconds N]
                         [--threads N] DATA_DIR
       zanto-story help
       zanto-story --version

check explores every state that the player's moves reach from a new game and reports blocked
      hijacks, stuck states, what never becomes active, offered or collected, the acts never
      reached and the endings, each dead end with the shortest command list that reaches it.
      Findings declared in DATA_DIR/story_check.json are listed but do not fail.
      --max-states N  stop after N states (default 20000000; 0: no limit)
      --max-seconds N stop after N seconds (default: no limit)
      --threads N     threads to explore with (default: one per core)
      A story whose signal or tag count predicts thousands of millions of states is warned
      about on standard error before the search starts. Exit status: 0 clean, 1 bad content,
      2 usage, 3 findings, 4 stopped by --max-states or --max-seconds (nothing proved), 5 out
      of memory.

play  loads DATA_DIR/game_data.json as the game does (with restored_content.json beside it
      unless --no-overlay), starts a new story and reads one command per line from standard
      input until quit or the end of the input. Blank lines and lines starting with # are
      skipped. Commands:
)";

// Starts with a newline to stand apart from the command summary printed before it.
const char *const JSON_USAGE = R"(
--json  every command prints exactly one JSON object on one line:
          {"ok": true, "command": WORD, DETAILS..., "state": STATE}
          {"ok": false, "command": WORD, "error": TEXT, "state": STATE}
        STATE holds active, queued_hijack, switchboard, blocked, mask, tags, consumed,
        notes, achievements, act_index and game_over. tools/story/README.md lists every member.
)";

// Shared by play and check; limits stay at their defaults for play, whose parse never reads the
// search options.
struct Options {
    bool json = false;
    bool overlay = true;
    std::string data_dir;
    zanto::story::SearchLimits limits;
};

// The order is play and check usage, play's commands, the JSON format, then script and graph.
void print_usage(std::ostream &out) {
    out << USAGE;
    for (const std::string &line : zanto::story::command_summary())
        out << "        " << line << '\n';
    out << JSON_USAGE << '\n' << zanto::story::AUTHOR_USAGE;
}

// A count given after an option, at least `least`.
std::optional<size_t> count_argument(int &i, int argc, char **argv, int64_t least = 1) {
    if (i + 1 >= argc)
        return std::nullopt;
    // Advances i onto the value; the least check runs before the cast, so a negative count never
    // becomes a huge size_t.
    const auto count = zanto::read_integer(zanto::Json(argv[++i]));
    if (!count || *count < least)
        return std::nullopt;
    return static_cast<size_t>(*count);
}

// The options of a command; `json` and `search` say which ones it takes.
std::optional<Options> parse_options(int argc, char **argv, bool json, bool search) {
    Options options;
    for (int i = 2; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (json && argument == "--json") {
            options.json = true;
        } else if (search && argument == "--max-states") {
            // The bound is 0, not 1, because the usage gives 0 the meaning of no state limit.
            const auto count = count_argument(i, argc, argv, 0);
            if (!count)
                return std::nullopt;
            options.limits.max_states = *count;
        } else if (search && argument == "--max-seconds") {
            const auto seconds = count_argument(i, argc, argv, 0);
            // 0 passes the bound; anything above MOST_SECONDS fails instead of being cut down by
            // the cast.
            if (!seconds || *seconds > MOST_SECONDS)
                return std::nullopt;
            options.limits.max_seconds = static_cast<unsigned>(*seconds);
        } else if (search && argument == "--threads") {
            // The default least of 1 refuses --threads 0.
            const auto count = count_argument(i, argc, argv);
            if (!count)
                return std::nullopt;
            // Large counts are capped rather than refused: --threads 200 runs with 64.
            options.limits.threads = static_cast<unsigned>(std::min<size_t>(*count, 64));
        } else if (argument == "--no-overlay") {
            options.overlay = false;
        } else if (options.data_dir.empty() && !argument.starts_with("--")) {
            options.data_dir = argument;
        } else {
            return std::nullopt;
        }
    }
    if (options.data_dir.empty())
        return std::nullopt;
    return options;
}

bool is_command(const std::string &line) {
    // Skips blank lines and comments, indented ones too: "  # note" is not a command.
    const size_t start = line.find_first_not_of(" \t\r\n");
    return start != std::string::npos && line[start] != '#';
}

void print_lines(const std::vector<std::string> &lines) {
    for (const std::string &line : lines)
        std::cout << line << '\n';
    // Flushed after each answer so a program reading through a pipe gets it before it sends the
    // next command.
    std::cout.flush();
}

// The next command line: typed at the prompt with line editing when a person is at the
// terminal (never for --json), else read as it comes; nothing at the end of the input.
std::optional<std::string> next_line(std::optional<zanto::story::TerminalInput> &terminal) {
    // The terminal exists only when play made one; otherwise lines come straight from standard
    // input, without a prompt.
    if (terminal)
        return terminal->read_line("zanto-story> ");
    std::string line;
    if (!std::getline(std::cin, line))
        return std::nullopt;
    return line;
}

void play(StoryPlayer &player, bool json) {
    // In JSON mode nothing precedes the first answer, so each output line is one JSON object.
    if (!json)
        print_lines(zanto::story::describe_state(player));
    std::optional<zanto::story::TerminalInput> terminal;
    // Line editing only in text mode with a person typing; JSON mode and piped input read plain
    // lines.
    if (!json && zanto::story::typing_at_terminal())
        terminal.emplace(player);
    // finished is checked before each read, so no further line is asked for once the story ends.
    while (!player.finished()) {
        const std::optional<std::string> read = next_line(terminal);
        if (!read)
            break;
        const std::string &line = *read;
        if (!is_command(line))
            continue;
        // A copy taken before the command runs, so the text answer can compare the state before
        // and after it.
        const zanto::StoryState before = player.engine().state();
        const zanto::story::Reply reply = player.run(line);
        if (json)
            print_lines({zanto::story::json_answer(reply, player)});
        else
            print_lines(zanto::story::text_answer(reply, before, player));
    }
}

// The story's media manifest, when it has one.
std::optional<zanto::MediaManifest> media_manifest(const std::filesystem::path &data_dir) {
    // A missing manifest is no error: the check runs without one.
    const std::filesystem::path file = data_dir / zanto::story::MEDIA_MANIFEST_FILE;
    if (!std::filesystem::exists(file))
        return std::nullopt;
    return zanto::load_media_manifest(file);
}

int check(const Options &options, const zanto::GameData &data,
          const std::vector<zanto::UnknownMember> &unknown_members) {
    // Declarations are read with the same overlay choice as the story itself.
    const auto declarations = zanto::story::read_declarations(options.data_dir, options.overlay);
    const std::optional<zanto::MediaManifest> manifest = media_manifest(options.data_dir);
    const zanto::story::StoryPlaces places(options.data_dir);
    // The lint sees the manifest through a pointer, nullptr when absent, and the input records
    // whether one existed.
    zanto::story::CheckInput input{
        zanto::story::lint_story({data, unknown_members, manifest ? &*manifest : nullptr, places}),
        &places, manifest.has_value()};
    // Warned before the search starts, so the author sees the forecast while it runs.
    zanto::story::warn_of_explosion(data);
    zanto::story::StorySearch search(data, options.limits);
    const zanto::story::Exploration &exploration = search.run();
    // judge takes the lint input by move; it is not used again here.
    const auto result = zanto::story::judge(search, exploration, declarations, std::move(input));
    if (options.json)
        std::cout << zanto::story::check_json(result) << '\n';
    else
        print_lines(zanto::story::check_text(
            result, options.data_dir + (options.overlay ? "" : " (without the overlay)")));
    return result.exit_status();
}

// play or check: their options, then the story they run on.
int story_command(std::string_view command, int argc, char **argv) {
    // Stays empty for any other word, including the empty one of a bare call, which gets the usage
    // and status 2.
    std::optional<Options> options;
    if (command == "play")
        options = parse_options(argc, argv, true, false);
    else if (command == "check")
        options = parse_options(argc, argv, true, true);
    if (!options) {
        print_usage(std::cerr);
        return USAGE_ERROR;
    }
    // Unknown members are collected only for check, which passes them to the lint; play loads with
    // nullptr.
    std::vector<zanto::UnknownMember> unknown_members;
    const zanto::GameData data =
        zanto::load_game_data(std::filesystem::path(options->data_dir) / "game_data.json",
                              options->overlay, command == "check" ? &unknown_members : nullptr);
    if (command == "check")
        return check(*options, data, unknown_members);
    StoryPlayer player(data);
    play(player, options->json);
    // play always ends with 0, whether it stopped at the story's end or at the end of the input.
    return 0;
}

int run_command(std::string_view command, int argc, char **argv) {
    if (command == "script")
        return zanto::story::script_command(argc, argv);
    if (command == "graph")
        return zanto::story::graph_command(argc, argv);
    return story_command(command, argc, argv);
}

} // namespace

int main(int argc, char **argv) {
    // Without a command word the empty word reaches story_command, which prints the usage.
    const std::string_view command = argc > 1 ? argv[1] : "";
    // Help that is asked for goes to standard output with 0; usage errors go to standard error
    // with 2.
    if (command == "help" || command == "--help" || command == "-h") {
        print_usage(std::cout);
        return 0;
    }
    if (command == "--version") {
        std::cout << "zanto-story " << ZANTO_VERSION << '\n';
        return 0;
    }
    // Every command's content faults and the search's lack of memory end here, as one status.
    try {
        return run_command(command, argc, argv);
    } catch (const zanto::story::SearchOutOfMemory &error) {
        std::cerr << "zanto-story: " << error.what() << '\n';
        return zanto::story::OUT_OF_MEMORY_STATUS;
    } catch (const std::bad_alloc &) {
        std::cerr << "zanto-story: ran out of memory\n";
        return zanto::story::OUT_OF_MEMORY_STATUS;
    } catch (const std::exception &error) {
        // Content faults and any other exception share status 1, the usage's bad content.
        std::cerr << "zanto-story: " << error.what() << '\n';
        return 1;
    }
}
