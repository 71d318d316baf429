// The pixels of the canvas's figures, row by row: every figure here is convex, so each row
// of it is one span, and a figure is drawn by painting those spans.
#pragma once

#include "RasterSpans.h"

#include <cstdint>

namespace doodle {

// A box [left, right) x [top, bottom) whose corners are rounded by quarters of an ellipse
// cornerWidth wide and cornerHeight high: a corner of 0 gives a rectangle, corners the size
// of the box give the inscribed ellipse.
struct RoundedBox {
    std::int64_t left = 0, top = 0, right = 0, bottom = 0;
    std::int64_t cornerWidth = 0, cornerHeight = 0;

    bool isEmpty() const { return right <= left || bottom <= top; }
    Span rows() const { return {top, bottom}; }
    Span row(std::int64_t y) const;
    // The same figure grown outward by `by` pixels on every side (shrunk for a negative by).
    RoundedBox grown(std::int64_t by) const;
};

// Row w of an ellipse inscribed in a box width x height, in the box's own columns [0, width).
// Symmetric about the centre; every row holds at least the centre pixel(s), and the middle
// row(s) reach both sides, so the ellipse touches all four sides of its box.
Span ellipseRow(std::int64_t width, std::int64_t height, std::int64_t y);

// The pixels whose centres lie within radius of the segment p0-p1: a wide line with round ends.
struct Capsule {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    double radius = 0;

    Span rows() const;
    Span row(std::int64_t y) const;
};

}  // namespace doodle
