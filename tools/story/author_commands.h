// The author's commands of zanto-story that take options of their own: `script`, the recording
// script of a story, and `graph`, its map as Graphviz DOT or as a page for the browser. Each reads
// its arguments (those after the command word) and returns the exit status: 0 done, 1 bad content
// or tables, 2 wrong arguments.
#pragma once

namespace zanto::story {

// zanto-story script [--csv] [--tables DIR] DATA_DIR
int script_command(int argc, char **argv);

// zanto-story graph [--no-overlay] [--act N] [--around P [--depth D]] [--html] DATA_DIR
int graph_command(int argc, char **argv);

// The usage lines of these commands, for zanto-story's own usage.
extern const char *const AUTHOR_USAGE;

} // namespace zanto::story
