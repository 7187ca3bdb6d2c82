// The author's commands of zanto-story that take options of their own: `script`, the recording
// script of a story, and `graph`, its map as Graphviz DOT or as a page for the browser. Each reads
// its arguments (those after the command word) and returns the exit status: 0 done, 2 wrong
// arguments, 4 a map cut at the checker's limit; bad content or tables and a search out of memory
// are thrown, for the caller to report.
#pragma once

#include "engine/content.h"

namespace zanto::story {

// zanto-story script [--csv] [--tables DIR] DATA_DIR
int script_command(int argc, char **argv);

// zanto-story graph [--no-overlay] [--act N] [--around P [--depth D]] [--html] DATA_DIR
int graph_command(int argc, char **argv);

// Warns on standard error, before a search, when the story's size predicts that the search
// will stop at a limit.
void warn_of_explosion(const GameData &data);

// The usage lines of these commands, for zanto-story's own usage.
extern const char *const AUTHOR_USAGE;

} // namespace zanto::story
