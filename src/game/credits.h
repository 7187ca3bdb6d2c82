// The credits: the end of the story, read aloud by the screen reader.
#pragma once

#include "game/key_bindings.h"
#include "game/screen.h"

#include <string>

namespace zanto {

// The credits read aloud by the screen reader, naming the keys bound now.
std::string credits_speech(const KeyBindings &keys);

std::unique_ptr<Screen> make_credits_screen();

} // namespace zanto
