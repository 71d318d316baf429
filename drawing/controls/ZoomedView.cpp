/*
 * Renders the visible rectangle of a zoomed picture, one screen row at a time. Each row is a grid
 * line, a copy of the row above or a fresh sampling of the picture, tested in that order, with
 * lastRow telling whether the row above can be reused.
 */
#include "ZoomedView.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace doodle {

namespace {
// Screen pixel s >= 0 to its picture pixel, in integers.
int pictureOf(int s, Zoom z) { return int(std::int64_t{s} * z.den / z.num); }
// At 4:1 the screen pixels 0, 4, 8 and so on start a picture pixel.
bool startsPixel(int s, Zoom z) { return z.den == 1 && s % z.num == 0; }
}  // namespace

QImage zoomedPart(const Bitmap& picture, const QRect& screenArea, Zoom z, bool grid) {
    QImage part(screenArea.size(), QImage::Format_RGB888);
    if (screenArea.isEmpty()) return part;
    const int width = screenArea.width();
    constexpr int bpp = Bitmap::bytesPerPixel;
    // The byte offset in a picture row of each screen column's pixel, found once.
    std::vector<std::size_t> columnOffset(static_cast<std::size_t>(width));
    for (int i = 0; i < width; ++i)
        columnOffset[std::size_t(i)] = std::size_t(pictureOf(screenArea.left() + i, z)) * bpp;
    const std::uint8_t gridBytes[bpp] = {redOf(gridColour), greenOf(gridColour), blueOf(gridColour)};
    // The level is not compared with gridFrom here, so the caller decides through grid; at 1:1 a
    // grid would cover every pixel.
    const bool gridShown = grid && z.den == 1;
    int lastRow = -1;
    for (int i = 0; i < screenArea.height(); ++i) {
        const int screenY = screenArea.top() + i;
        const int y = pictureOf(screenY, z);
        std::uint8_t* out = part.scanLine(i);
        if (gridShown && startsPixel(screenY, z)) {
            for (int x = 0; x < width; ++x) std::memcpy(out + std::size_t(x) * bpp, gridBytes, bpp);
            // -1 matches no picture row, so the row after a grid line is sampled afresh instead of
            // copying the line. At 4:1, screen row 4 is grid, 5 is sampled, 6 and 7 are copies.
            lastRow = -1;
            continue;
        }
        if (y == lastRow) {  // a zoomed picture row repeats on the screen rows below it
            std::memcpy(out, part.constScanLine(i - 1), std::size_t(width) * bpp);
            continue;
        }
        const std::uint8_t* row = picture.row(y);
        for (int x = 0; x < width; ++x)
            std::memcpy(out + std::size_t(x) * bpp, row + columnOffset[std::size_t(x)], bpp);
        // Drawn after the pixels, so the marks overwrite them and travel along when later rows
        // copy this one.
        if (gridShown)
            for (int x = 0; x < width; ++x)
                if (startsPixel(screenArea.left() + x, z)) std::memcpy(out + std::size_t(x) * bpp, gridBytes, bpp);
        lastRow = y;
    }
    return part;
}

}  // namespace doodle
