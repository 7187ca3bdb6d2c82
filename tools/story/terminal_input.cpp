/*
 * Connects GNU readline to a StoryPlayer so a person typing gets line editing, session history and
 * Tab completion. The constructor stores the player in a file-level pointer and installs the
 * completion hook; the destructor clears both and the history, so one TerminalInput at a time can
 * hold them.
 */
#include "terminal_input.h"

#include "story_completion.h"
#include "text/text.h"

// readline's header uses FILE without including stdio.h.
#include <cstdio>
#include <readline/history.h>
#include <readline/readline.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <unistd.h>
#include <vector>

namespace zanto::story {
namespace {

// readline completes through plain functions: the story of the one reader alive.
const StoryPlayer *completing = nullptr;
// Filled by complete just before rl_completion_matches, which calls next_match with state 0, 1, 2
// and so on until it returns nullptr.
std::vector<std::string> matches;

char *next_match(const char *, int state) {
    if (static_cast<size_t>(state) >= matches.size())
        return nullptr;
    // readline frees each returned match, so each one is a malloc'd copy.
    return strdup(matches[static_cast<size_t>(state)].c_str());
}

char **complete(const char *word, int start, int) {
    // Text before the word, e.g. line "go nor" with start 3 gives "go ".
    const std::string before(rl_line_buffer, static_cast<size_t>(start));
    const bool file_argument = before.starts_with("save") || before.starts_with("load");
    // Files after save and load: readline's own file name completion.
    rl_attempted_completion_over = file_argument ? 0 : 1;
    // With completion not over, returning nullptr lets readline complete file names; with it over,
    // nothing is offered.
    if (file_argument || completing == nullptr)
        return nullptr;
    matches = completions(*completing, before, word);
    return rl_completion_matches(word, next_match);
}

} // namespace

bool typing_at_terminal() {
    return isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1;
}

TerminalInput::TerminalInput(const StoryPlayer &player) {
    completing = &player;
    rl_readline_name = "zanto-story";
    rl_attempted_completion_function = complete;
}

TerminalInput::~TerminalInput() {
    completing = nullptr;
    rl_attempted_completion_function = nullptr;
    clear_history();
}

std::optional<std::string> TerminalInput::read_line(const std::string &prompt) {
    // readline returns a malloc'd line, or null at end of input, so it is released with free.
    const std::unique_ptr<char, decltype(&std::free)> line(readline(prompt.c_str()), std::free);
    if (!line)
        return std::nullopt;
    if (!trim_space(line.get()).empty())
        add_history(line.get());
    // Copied out before the unique_ptr frees the buffer.
    return std::string(line.get());
}

} // namespace zanto::story
