// The settings, one row each, set by ear: Up and Down choose a row, whose name and value the
// screen reader says; Left and Right change it and the change is heard at once (a volume plays
// a sample on the channels it sets); Enter switches a row or opens it; Escape goes back.
#pragma once

#include "game/screen.h"

#include <string>
#include <vector>

namespace zanto {

std::unique_ptr<Screen> make_settings_screen();

// Each row as it is said: "Effects volume, 60 percent".
std::vector<std::string> settings_rows_spoken(const ZantoGame &game);

} // namespace zanto
