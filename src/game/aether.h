// The Aether field: the receiver steered by the held direction keys over the active signals,
// each on its node slot; the target's name is spoken on arrival, Tab jumps between signals,
// Enter intercepts, and with accessibility audio off the target plays its own beacon. A radio
// hijack waiting in the queue breaks in as soon as the player is back in the field.
#pragma once

#include "game/screen.h"

namespace zanto {

std::unique_ptr<Screen> make_aether_screen();

} // namespace zanto
