/*
 * Runs the two author commands that take options of their own. Each has a parser that walks argv
 * from index 2, past the program and command words. It accepts exactly one folder argument and
 * answers nullopt on anything unknown, repeated or malformed, which becomes the usage text on
 * standard error and status 2. script loads the story and prints its recording script as text or
 * CSV. graph loads it, warns of a predicted explosion, explores it with a StorySearch and prints
 * the map as DOT or HTML, returning INCOMPLETE_STATUS when the exploration stopped short.
 */
#include "author_commands.h"

#include "story_check.h"
#include "story_forecast.h"
#include "story_graph.h"
#include "story_html.h"
#include "story_script.h"

#include "engine/readings.h"

#include <iostream>
#include <optional>
#include <string_view>

namespace zanto::story {
namespace {

constexpr int USAGE_ERROR = 2;

struct ScriptOptions {
    bool csv = false;
    std::filesystem::path tables; // the generator's tables; the source tree's by default
    std::filesystem::path data_dir;
};

std::optional<ScriptOptions> script_options(int argc, char **argv) {
    ScriptOptions options;
    // The built-in default; each --tables replaces it, so the last one given wins.
    options.tables = ZANTO_ASSET_TABLES;
    for (int i = 2; i < argc; ++i) {
        const std::string_view argument = argv[i];
        // A --tables with nothing after it falls to the folder test, fails it for starting with
        // "--" and ends the parse; a second folder fails because data_dir is already set.
        if (argument == "--csv")
            options.csv = true;
        else if (argument == "--tables" && i + 1 < argc)
            options.tables = argv[++i];
        else if (options.data_dir.empty() && !argument.starts_with("--"))
            options.data_dir = argument;
        else
            return std::nullopt;
    }
    if (options.data_dir.empty())
        return std::nullopt;
    return options;
}

struct GraphOptions {
    bool overlay = true;
    bool html = false;
    MapView view;
    std::filesystem::path data_dir;
};

// A whole number given after an option, at least `least`.
std::optional<int64_t> number_argument(int &i, int argc, char **argv, int64_t least) {
    if (i + 1 >= argc)
        return std::nullopt;
    // Moves i onto the value before reading it, so the caller's loop continues after it; a value
    // below `least` fails like text that is no number, so with least 1 the option --act 0 is
    // refused.
    const auto number = read_integer(Json(argv[++i]));
    if (!number || *number < least)
        return std::nullopt;
    return number;
}

std::optional<GraphOptions> graph_options(int argc, char **argv) {
    GraphOptions options;
    for (int i = 2; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--no-overlay") {
            options.overlay = false;
        } else if (argument == "--html") {
            options.html = true;
        } else if (argument == "--act") {
            const auto act = number_argument(i, argc, argv, 1);
            if (!act)
                return std::nullopt;
            // Authors count acts from 1, the view from 0: --act 1 selects act 0.
            options.view.act = *act - 1;
        } else if (argument == "--around") {
            // INT64_MIN as the bound lets any integer through as a path id; a missing or
            // unreadable value leaves around empty and fails the parse.
            if (!(options.view.around = number_argument(i, argc, argv, INT64_MIN)))
                return std::nullopt;
        } else if (argument == "--depth") {
            const auto depth = number_argument(i, argc, argv, 1);
            // Depth must lie in 1 to 64, so --depth 65 is a usage error and the cast to unsigned
            // keeps the value unchanged.
            if (!depth || *depth > 64)
                return std::nullopt;
            options.view.depth = static_cast<unsigned>(*depth);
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

// Prints the usage of the author's commands on the error stream: wrong arguments.
int usage_error() {
    std::cerr << "usage: zanto-story help lists every command; these take:\n" << AUTHOR_USAGE;
    return USAGE_ERROR;
}

} // namespace

// main's usage appends this text after its own, so its lines are indented by seven spaces to sit
// under the "usage: " line there.
const char *const AUTHOR_USAGE =
    R"(       zanto-story graph [--no-overlay] [--act N] [--around P [--depth D]] [--html] DATA_DIR
       zanto-story script [--csv] [--tables DIR] DATA_DIR

graph prints the story's map as Graphviz DOT (render with dot -Tsvg), or with --html as one
      page (SVG and a little script, nothing fetched) where hovering or focusing a signal
      lights its ways in and out. Edges say what opens them; the check's blocked hijacks,
      stuck acts and signals never reached are marked. --act N draws act N alone (from 1),
      --around P the signals of path P and those up to D routes away (1 by default). A story
      with more states than check's default limit gets the map of those it reached, and exit
      status 4.

script prints the recording script: every line the story needs spoken (conversations, hijacks,
      names, notes, prompts) with its id, speaker, text, the recording it goes into (below
      DATA_DIR) and whether that recording exists; --csv for a spreadsheet. The words come from
      transmissions.txt, cast.tsv and voice_clips.tsv in DATA_DIR, else in the media
      generator's folder (--tables).
)";

int script_command(int argc, char **argv) {
    const std::optional<ScriptOptions> options = script_options(argc, argv);
    if (!options)
        return usage_error();
    // script takes no --no-overlay, so the story is loaded with load_game_data's default for the
    // overlay.
    const GameData data = load_game_data(options->data_dir / "game_data.json");
    const std::vector<ScriptLine> lines =
        recording_script(data, {options->data_dir, options->tables});
    // The text form also receives the folder's name; the CSV form gets the lines alone.
    std::cout << (options->csv ? script_csv(lines)
                               : script_text(lines, options->data_dir.string()));
    // Missing recordings are printed, not failed on: the status is 0 whenever the script was
    // produced.
    return 0;
}

void warn_of_explosion(const GameData &data) {
    // The forecast is computed from the content alone, before any search, and each warning gets
    // the tool's prefix.
    for (const std::string &warning : explosion_warnings(forecast(data)))
        std::cerr << "zanto-story: " << warning << '\n';
}

int graph_command(int argc, char **argv) {
    const std::optional<GraphOptions> options = graph_options(argc, argv);
    if (!options)
        return usage_error();
    const GameData data = load_game_data(options->data_dir / "game_data.json", options->overlay);
    warn_of_explosion(data);
    // Empty braces give SearchLimits its defaults, the same ones check starts from when no limit
    // option is given.
    StorySearch search(data, {});
    const Exploration &exploration = search.run();
    std::cout << (options->html ? story_html(search.index(), exploration, options->view)
                                : story_dot(search.index(), exploration, options->view));
    // A cut exploration still has its map printed, for the states reached, before the warning and
    // status 4.
    if (exploration.complete())
        return 0;
    std::cerr << "zanto-story: the map shows only the first " << exploration.states
              << " states: the story has more than the checker's default limit\n";
    return INCOMPLETE_STATUS;
}

} // namespace zanto::story
