// Where the switchboard draws its connections: evenly spaced, clockwise from the top, around an
// ellipse centred at (512, 320) with half-axes 265 and 150, in whole pixels truncated toward 0.
#pragma once

#include "audio/geometry.h"

#include <cstddef>

namespace zanto {

// The node of connection k of n on the ring.
Point switchboard_node(size_t k, size_t n);

} // namespace zanto
