/*
 * Paints horizontal runs of pixels into a bitmap, clipping each run before any byte is touched.
 * paintPixel is a run of length one through paint, which also extends changed_ to cover what it
 * visited.
 */
#include "RasterSpans.h"

#include <algorithm>

namespace doodle {

namespace {

void writePixel(std::uint8_t* p, Colour colour, PenMode mode) {
    const std::uint8_t r = redOf(colour), g = greenOf(colour), b = blueOf(colour);
    if (mode == PenMode::pmCopy) {
        p[0] = r;
        p[1] = g;
        p[2] = b;
    } else {
        // Painting the same colour twice restores the pixel: 200 with 50 gives 5, and 5 with 50
        // gives 200 again.
        p[0] = static_cast<std::uint8_t>(~(p[0] ^ r));
        p[1] = static_cast<std::uint8_t>(~(p[1] ^ g));
        p[2] = static_cast<std::uint8_t>(~(p[2] ^ b));
    }
}

}  // namespace

Span Span::intersected(const Span& other) const {
    return {std::max(begin, other.begin), std::min(end, other.end)};
}

void SpanPainter::paint(std::int64_t y, Span span, Colour colour, PenMode mode, BrushStyle style) {
    if (style == BrushStyle::bsClear || y < 0 || y >= bitmap_.height()) return;
    const Span clipped = span.intersected(columns());
    if (clipped.isEmpty()) return;
    const int row = static_cast<int>(y);
    const int begin = static_cast<int>(clipped.begin), end = static_cast<int>(clipped.end);
    // The pattern is tied to bitmap columns, not to the span's start, so neighbouring spans line
    // up: column 10 tests bit 2.
    const std::uint8_t pattern = hatchRow(style, row);
    std::uint8_t* p = bitmap_.row(row) + std::size_t(begin) * Bitmap::bytesPerPixel;
    for (int x = begin; x < end; ++x, p += Bitmap::bytesPerPixel)
        if (pattern & (1u << (x & 7))) writePixel(p, colour, mode);
    // Covers the whole clipped run, including pixels the pattern skipped.
    noteChanged(row, begin, end);
}

void SpanPainter::paintPixel(std::int64_t x, std::int64_t y, Colour colour, PenMode mode) {
    paint(y, {x, x + 1}, colour, mode);
}

void SpanPainter::noteChanged(int y, int begin, int end) {
    changed_ = changed_.united({begin, y, end, y + 1});
}

}  // namespace doodle
