// SDL's memory, with every block as large as a picture placed on huge pages of its own. The
// window's surface, the canvas and each background take 2.4 MB: handing those out one small
// page at a time costs more than drawing the first frame, two huge pages almost nothing (the
// 1.6 MB left over in the second is the price). Smaller blocks come from the C library.
#pragma once

#include <cstddef>

namespace zanto {

// Blocks from this size up are placed on huge pages.
inline constexpr std::size_t PICTURE_BLOCK_BYTES = std::size_t{1} << 20;

// Has SDL, and the libraries that allocate through it, take their memory from here from now
// on; once is enough, and later calls do nothing. Blocks SDL took before are still freed by the
// C library, so this may come after SDL has started.
void place_pictures_on_huge_pages();

} // namespace zanto
