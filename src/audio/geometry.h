// Plain positions on the 1024 x 576 canvas, shared by the field and its sound.
// The receiver moves smoothly, so its position is real; node slots sit on whole pixels.
#pragma once

namespace zanto {

// A position in canvas pixels with real components (the receiver).
struct Vec2 {
    double x = 0.0;
    double y = 0.0;
};

// A position in whole canvas pixels (a node slot).
struct Point {
    int x = 0;
    int y = 0;

    friend bool operator==(const Point &, const Point &) = default;
};

} // namespace zanto
