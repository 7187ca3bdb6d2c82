// The log: the notes collected from transmissions, five at a time, each played as its own
// recorded clip.
#pragma once

#include "game/screen.h"

namespace zanto {

std::unique_ptr<Screen> make_log_screen();

} // namespace zanto
