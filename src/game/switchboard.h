// The switchboard: the eligible connections of an intercepted signal or of a radio hijack on a
// ring, the preferred one selected first. The player picks one and confirms it on its prompt.
#pragma once

#include "game/screen.h"

#include <string>

namespace zanto {

struct Connection;

std::unique_ptr<Screen> make_switchboard_screen();

// A connection's display name; "Unknown" only when it has none at all.
std::string connection_label(const Connection &connection);

} // namespace zanto
