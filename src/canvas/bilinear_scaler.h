// Smooth (bilinear) scaling of the canvas into an area of the window, done by pixman. Rows of
// the area can be scaled on their own and come out exactly as in a whole scale, so a frame
// that changed in a few bands of rows only rescales those.
#pragma once

#include <SDL2/SDL.h>

namespace zanto {

// A run of rows, first included, end excluded.
struct RowSpan {
    int first;
    int end;
    bool empty() const { return end <= first; }
};

// Whether surfaces of this pixel format can be scaled (the opaque 32-bit formats).
bool scalable_format(Uint32 format);

// The rows of a target area of area_height rows whose pixels read canvas rows in changed,
// when a canvas of canvas_height rows is scaled onto it; a row or two more at the edges.
RowSpan rows_reading(RowSpan changed, int canvas_height, int area_height);

// Scales all of from smoothly onto area of to, but writes only the area's rows in rows
// (counted from the area's top). Both surfaces have one scalable format.
void scale_rows(const SDL_Surface *from, SDL_Surface *to, const SDL_Rect &area, RowSpan rows);

} // namespace zanto
