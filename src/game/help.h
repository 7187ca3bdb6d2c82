// The keyboard help, opened over any screen with F1 and from the main menu; closing it returns
// to the screen it was opened over.
#pragma once

#include "game/screen.h"

namespace zanto {

// The help read aloud by the screen reader.
extern const char *const HELP_SPEECH;

std::unique_ptr<Screen> make_help_screen();

} // namespace zanto
