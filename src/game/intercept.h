// The interception prompt: asks whether to intercept the targeted caller. On yes the story
// applies the signal's tag changes and the switchboard opens with its eligible connections.
#pragma once

#include "game/screen.h"

namespace zanto {

std::unique_ptr<Screen> make_intercept_screen();

} // namespace zanto
