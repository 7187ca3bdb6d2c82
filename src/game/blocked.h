// The blocked screen: a hijack lists connections but the story's choices so far made none of
// them eligible. That story cannot go on; the player can only return to the main menu.
#pragma once

#include "game/screen.h"

namespace zanto {

std::unique_ptr<Screen> make_blocked_screen();

} // namespace zanto
