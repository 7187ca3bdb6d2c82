// The question NEW GAME asks while a story saved midway waits: yes starts afresh and replaces
// it, no keeps it and goes back to the menu.
#pragma once

#include "game/screen.h"

namespace zanto {

// The question, as shown and as spoken.
inline constexpr const char *NEW_GAME_QUESTION = "Start a new story?";
inline constexpr const char *NEW_GAME_WARNING = "Your saved story will be replaced.";

std::unique_ptr<Screen> make_new_game_confirm_screen();

} // namespace zanto
