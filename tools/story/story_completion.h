// What the author's terminal player offers when Tab is pressed: the command words at the start
// of a line, the path ids of the active signals after "intercept", and the indexes of the open
// switchboard after "connect". Files after "save" and "load" are the terminal's own business.
#pragma once

#include "story_player.h"

#include <string>
#include <string_view>
#include <vector>

namespace zanto::story {

// The command words of the player, in the order "help" lists them.
std::vector<std::string> command_words();

// The words that complete `word`, typed after `before` (the line up to the word), in the order
// offered; empty when nothing does.
std::vector<std::string> completions(const StoryPlayer &player, std::string_view before,
                                     std::string_view word);

} // namespace zanto::story
