// The key bindings: a row for each action with its keys, and a last row that restores the
// defaults. Each row speaks its action and keys as it is chosen; Enter waits for a key and binds
// it to the row's action unless another action uses it there, which is refused with the reason.
// Opened over another screen, Back returns to it.
#pragma once

#include "game/screen.h"

namespace zanto {

std::unique_ptr<Screen> make_key_bindings_screen();

} // namespace zanto
