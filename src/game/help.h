// The keyboard help, opened over any screen with F1 and from the main menu; closing it returns
// to the screen it was opened over.
#pragma once

#include "game/key_bindings.h"
#include "game/screen.h"

#include <string>

namespace zanto {

// The help read aloud by the screen reader, naming the keys bound now.
std::string help_speech(const KeyBindings &keys);

std::unique_ptr<Screen> make_help_screen();

} // namespace zanto
