// Painting runs of pixels on one row of a bitmap: the one place where the canvas writes pixels.
#pragma once

#include "Bitmap.h"
#include "Geometry.h"
#include "PenBrush.h"

#include <algorithm>
#include <cstdint>

namespace doodle {

// Pixels [begin, end) of a row, in unclipped 64-bit coordinates so that figures far outside
// the bitmap never overflow.
struct Span {
    std::int64_t begin = 0;
    std::int64_t end = 0;
    bool isEmpty() const { return end <= begin; }
    std::int64_t length() const { return end - begin; }
    Span intersected(const Span& other) const { return {std::max(begin, other.begin), std::min(end, other.end)}; }
};

// Paints spans clipped to the bitmap and widens a changed rectangle over what it painted.
class SpanPainter {
public:
    SpanPainter(Bitmap& bitmap, Rect& changed) : bitmap_(bitmap), changed_(changed) {}
    // The changed rectangle takes what was painted when the painter is done.
    ~SpanPainter() { changed_ = changed_.united(painted_); }
    SpanPainter(const SpanPainter&) = delete;
    SpanPainter& operator=(const SpanPainter&) = delete;

    // Clipped to the bitmap; a hatched style paints only its lines, bsClear nothing.
    void paint(std::int64_t y, Span span, Colour colour, PenMode mode, BrushStyle style = BrushStyle::bsSolid);
    void paintPixel(std::int64_t x, std::int64_t y, Colour colour, PenMode mode);
    // The rows and columns of the bitmap, for clipping before the work starts.
    Span rows() const { return {0, bitmap_.height()}; }
    Span columns() const { return {0, bitmap_.width()}; }

private:
    void noteChanged(int y, int begin, int end) {
        if (painted_.isEmpty()) {
            painted_ = {begin, y, end, y + 1};
            return;
        }
        painted_.left = std::min(painted_.left, begin), painted_.right = std::max(painted_.right, end);
        painted_.top = std::min(painted_.top, y), painted_.bottom = std::max(painted_.bottom, y + 1);
    }

    Bitmap& bitmap_;
    Rect& changed_;
    Rect painted_;
};

}  // namespace doodle
