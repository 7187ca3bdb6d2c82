// The connection prompt: asks whether to connect the caller with the chosen connection. On yes
// the conversation plays; on no the switchboard is back.
#pragma once

#include "game/screen.h"

namespace zanto {

std::unique_ptr<Screen> make_connection_confirm_screen();

} // namespace zanto
