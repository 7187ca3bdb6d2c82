#include "canvas/bilinear_scaler.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <pixman.h>

namespace zanto {
namespace {

struct PixmanImageDeleter {
    void operator()(pixman_image_t *image) const { pixman_image_unref(image); }
};
using PixmanImage = std::unique_ptr<pixman_image_t, PixmanImageDeleter>;

pixman_format_code_t pixman_format(Uint32 format) {
    switch (format) {
    case SDL_PIXELFORMAT_RGB888:
        return PIXMAN_x8r8g8b8;
    case SDL_PIXELFORMAT_BGR888:
        return PIXMAN_x8b8g8r8;
    case SDL_PIXELFORMAT_RGBX8888:
        return PIXMAN_r8g8b8x8;
    case SDL_PIXELFORMAT_BGRX8888:
        return PIXMAN_b8g8r8x8;
    default:
        return static_cast<pixman_format_code_t>(0);
    }
}

// pixman's view of a block of the surface's pixels, which stay the surface's.
PixmanImage image_of(const SDL_Surface *surface, const SDL_Rect &block) {
    auto *pixels = static_cast<Uint8 *>(surface->pixels) + block.y * surface->pitch + block.x * 4;
    return PixmanImage{pixman_image_create_bits(pixman_format(surface->format->format), block.w,
                                                block.h, reinterpret_cast<uint32_t *>(pixels),
                                                surface->pitch)};
}

// The source step per target pixel in 16.16 fixed point, as SDL's own scaler takes it.
pixman_fixed_t step(int from, int to) {
    return static_cast<pixman_fixed_t>((static_cast<int64_t>(from) << 16) / to);
}

} // namespace

bool scalable_format(Uint32 format) {
    return pixman_format(format) != 0;
}

RowSpan rows_reading(RowSpan changed, int canvas_height, int area_height) {
    // Target row j reads the two canvas rows around (j + 0.5) * canvas / area - 0.5.
    const double per_row = static_cast<double>(area_height) / canvas_height;
    const int first = static_cast<int>(std::floor((changed.first - 0.5) * per_row - 0.5)) - 1;
    const int end = static_cast<int>(std::ceil((changed.end + 0.5) * per_row - 0.5)) + 1;
    return {std::max(first, 0), std::min(end, area_height)};
}

void scale_rows(const SDL_Surface *from, SDL_Surface *to, const SDL_Rect &area, RowSpan rows) {
    if (rows.empty()) {
        return;
    }
    PixmanImage source = image_of(from, {0, 0, from->w, from->h});
    PixmanImage target = image_of(to, area);
    pixman_transform_t scale;
    pixman_transform_init_scale(&scale, step(from->w, area.w), step(from->h, area.h));
    pixman_image_set_transform(source.get(), &scale);
    pixman_image_set_filter(source.get(), PIXMAN_FILTER_BILINEAR, nullptr, 0);
    // Beyond its edges the canvas repeats its edge pixels, so the border rows stay unblended.
    pixman_image_set_repeat(source.get(), PIXMAN_REPEAT_PAD);
    // The source point of a target pixel depends on its place in the area alone, so a band
    // scaled by itself matches the same rows of a whole scale.
    pixman_image_composite32(PIXMAN_OP_SRC, source.get(), nullptr, target.get(), 0, rows.first, 0,
                             0, 0, rows.first, area.w, rows.end - rows.first);
}

} // namespace zanto
