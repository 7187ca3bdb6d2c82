// The author's terminal player reads its commands through GNU readline when a person types
// them: a prompt, line editing, the history of the session (up and down) and Tab completion.
// Piped input and --json runs never come here, so scripts see exactly the bytes they always did.
#pragma once

#include "story_player.h"

#include <optional>
#include <string>

namespace zanto::story {

// Whether standard input and output are both a terminal.
bool typing_at_terminal();

class TerminalInput {
public:
    // Completes words from the story that the player is playing.
    explicit TerminalInput(const StoryPlayer &player);
    ~TerminalInput();
    TerminalInput(const TerminalInput &) = delete;
    TerminalInput &operator=(const TerminalInput &) = delete;

    // The next line typed after the prompt (kept in the history when not blank), or nothing at
    // the end of the input (Ctrl-D).
    std::optional<std::string> read_line(const std::string &prompt);
};

} // namespace zanto::story
