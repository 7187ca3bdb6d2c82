// The drawing calls of a frame, kept until the frame is presented and then compared with the
// calls of the frame before. Drawing is deterministic, so a frame that opens with a background
// and makes the same calls as the one before shows the same picture and need not be drawn at
// all; where calls differ, only the canvas rows they touch can differ.
#pragma once

#include "canvas/bilinear_scaler.h"
#include "canvas/canvas_shapes.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace zanto {

// A rectangle of canvas pixels.
struct Box {
    int x, y, w, h;
    bool operator==(const Box &) const = default;
};

// Covers the canvas with the named background (or DARK when it has none).
struct BackgroundCall {
    std::string name;
    bool operator==(const BackgroundCall &) const = default;
};
// Copies a rendered line of text onto area.
struct TextCall {
    TTF_Font *font;
    Uint32 color; // packed, as the text cache keys it
    std::string text;
    Box area;
    bool operator==(const TextCall &) const = default;
};
// The status panel around a line of text in area.
struct StatusCall {
    std::string text;
    Box panel, area;
    bool operator==(const StatusCall &) const = default;
};
// A shape with its reference point at origin.
struct ShapeCall {
    Shape shape;
    int x, y;
    Uint32 color; // packed
    bool operator==(const ShapeCall &) const = default;
};
// A 1-pixel line, both end points included.
struct LineCall {
    int x1, y1, x2, y2;
    Uint32 color; // packed
    bool operator==(const LineCall &) const = default;
};
using DrawCall = std::variant<BackgroundCall, TextCall, StatusCall, ShapeCall, LineCall>;

// The canvas rows a call can change, within the canvas_height rows of the canvas.
RowSpan rows_touched(const DrawCall &call, int canvas_height);

class FrameRecord {
public:
    // Adds a call to the frame being drawn. A background covers all that the frame drew
    // before it, so those calls are forgotten.
    void add(DrawCall call);
    // The calls of this frame that have not run yet; they count as run from now on.
    std::span<const DrawCall> take_unrun();
    // The calls of the frame being drawn, since its last background.
    std::span<const DrawCall> calls() const { return now_; }
    // Whether some of this frame's calls ran already.
    bool some_run() const { return run_ > 0 || covered_run_; }
    // The canvas rows, in order and apart, where this frame can differ from the frame before;
    // every row when there was none or a frame did not open with a background.
    std::vector<RowSpan> changed_rows(int canvas_height) const;
    // Ends the frame: it becomes the frame before.
    void finish();
    // The next frame is drawn whole, as the first one is: the same calls now show otherwise.
    void forget_presented() { presented_ = false; }

private:
    std::vector<DrawCall> before_; // the calls of the frame presented last
    std::vector<DrawCall> now_;    // the calls of the frame being drawn
    std::size_t run_ = 0;          // how many of now_ ran
    bool covered_run_ = false;     // calls of this frame covered by a later background had run
    bool presented_ = false;       // whether a frame was presented before
};

} // namespace zanto
