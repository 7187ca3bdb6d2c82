// The credits: the end of the story, read aloud by the screen reader.
#pragma once

#include "game/screen.h"

namespace zanto {

// The credits read aloud by the screen reader.
extern const char *const CREDITS_SPEECH;

std::unique_ptr<Screen> make_credits_screen();

} // namespace zanto
