/*
 * The angle starts at -pi/2, the top, and screen y grows downward, so k 1 of 4 gives angle 0 and
 * the point (777, 320); an n of 0 counts as 1 to avoid dividing by zero.
 */
#include "game/switchboard_ring.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zanto {

Point switchboard_node(size_t k, size_t n) {
    const double angle = -std::numbers::pi / 2.0 + 2.0 * std::numbers::pi * static_cast<double>(k) /
                                                       static_cast<double>(std::max<size_t>(1, n));
    return {512 + static_cast<int>(265.0 * std::cos(angle)),
            320 + static_cast<int>(150.0 * std::sin(angle))};
}

} // namespace zanto
