#include "RasterSpans.h"

#include "ColourBlock.h"

#include <algorithm>
#include <cstring>

namespace doodle {

namespace {

void writePixel(std::uint8_t* p, Colour colour, PenMode mode) {
    const std::uint8_t r = redOf(colour), g = greenOf(colour), b = blueOf(colour);
    if (mode == PenMode::pmCopy) {
        p[0] = r;
        p[1] = g;
        p[2] = b;
    } else {
        p[0] = static_cast<std::uint8_t>(~(p[0] ^ r));
        p[1] = static_cast<std::uint8_t>(~(p[1] ^ g));
        p[2] = static_cast<std::uint8_t>(~(p[2] ^ b));
    }
}

// Every pixel of the run: not-xor is p XOR (NOT colour), copy is the colour itself. Whole
// blocks first; a short run (the ends of wide lines) is not worth making a block for.
void paintRun(std::uint8_t* p, int count, Colour colour, PenMode mode) {
    constexpr int blockBytes = ColourBlock::bytes;
    if (count >= ColourBlock::pixels && mode == PenMode::pmNotXor) {
        const ColourBlock block(~colour & 0xFFFFFF);
        for (; count >= ColourBlock::pixels; count -= ColourBlock::pixels, p += blockBytes) {
            std::uint64_t old[ColourBlock::words];
            std::memcpy(old, p, sizeof old);
            for (int w = 0; w < ColourBlock::words; ++w) old[w] ^= block.word[w];
            std::memcpy(p, old, sizeof old);
        }
    } else if (count >= ColourBlock::pixels) {
        const ColourBlock block(colour);
        for (; count >= ColourBlock::pixels; count -= ColourBlock::pixels, p += blockBytes)
            std::memcpy(p, block.word, sizeof block.word);
    }
    for (; count > 0; --count, p += Bitmap::bytesPerPixel) writePixel(p, colour, mode);
}

}  // namespace

void SpanPainter::paint(std::int64_t y, Span span, Colour colour, PenMode mode, BrushStyle style) {
    if (style == BrushStyle::bsClear || y < 0 || y >= bitmap_.height()) return;
    const Span clipped = span.intersected(columns());
    if (clipped.isEmpty()) return;
    const int row = static_cast<int>(y);
    const int begin = static_cast<int>(clipped.begin), end = static_cast<int>(clipped.end);
    const std::uint8_t pattern = style == BrushStyle::bsSolid ? 0xFF : hatchRow(style, row);
    std::uint8_t* p = bitmap_.row(row) + std::size_t(begin) * Bitmap::bytesPerPixel;
    if (pattern == 0xFF) paintRun(p, end - begin, colour, mode);
    else  // visit only the pixels of the hatch lines: one column in eight per set bit
        for (int bit = 0; bit < 8; ++bit) {
            if (!(pattern & (1u << bit))) continue;
            const int first = begin + ((bit - begin) & 7);
            for (int x = first; x < end; x += 8)
                writePixel(p + std::size_t(x - begin) * Bitmap::bytesPerPixel, colour, mode);
        }
    noteChanged(row, begin, end);
}

void SpanPainter::paintPixel(std::int64_t x, std::int64_t y, Colour colour, PenMode mode) {
    paint(y, {x, x + 1}, colour, mode);
}

}  // namespace doodle
