// The main menu: where the game opens and where the player comes back to. From it a story is
// started afresh or continued from the save file.
#pragma once

#include "game/screen.h"

#include <vector>

namespace zanto {

std::unique_ptr<Screen> make_menu_screen();

// Selects the option the menu opens on: CONTINUE while a story saved midway waits, else NEW
// GAME.
void select_first_option(ZantoGame &game);
// Says the menu as the game opens: "main menu", then the option selected.
void say_main_menu(ZantoGame &game);
// The main menu's options, with the game's menu_index brought into range.
std::vector<const char *> menu_options(ZantoGame &game);
// NEW GAME: a fresh story, saved at once, in the field.
void new_game(ZantoGame &game);
// CONTINUE: the saved story, in the field or, when it is over, in the credits.
void continue_game(ZantoGame &game);

} // namespace zanto
