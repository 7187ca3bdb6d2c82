// The achievements screen: the unlocked achievements by name, ten rows at a time, read by the
// screen reader.
#pragma once

#include "game/screen.h"

namespace zanto {

std::unique_ptr<Screen> make_achievements_screen();

} // namespace zanto
