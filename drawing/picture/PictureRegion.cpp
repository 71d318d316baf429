/*
 * Clips each rectangle first and then copies whole rows, so the loops stay inside the picture and
 * an empty overlap changes nothing.
 */
#include "PictureRegion.h"

#include <algorithm>
#include <cstring>

namespace doodle {

Rect clippedTo(const Rect& rect, const Bitmap& picture) {
    const Rect r{std::max(rect.left, 0), std::max(rect.top, 0), std::min(rect.right, picture.width()),
                 std::min(rect.bottom, picture.height())};
    // Without overlap the edges can cross, as with left 50 and right 40; bytesOfRow would turn
    // that width of -10 into a huge size.
    return r.isEmpty() ? Rect{} : r;
}

Bitmap copyPart(const Bitmap& picture, const Rect& rect) {
    const Rect r = clippedTo(rect, picture);
    Bitmap part(r.width(), r.height(), Bitmap::Unfilled{});
    for (int y = r.top; y < r.bottom; ++y)
        std::memcpy(part.row(y - r.top), pixelAt(picture, r.left, y), bytesOfRow(r.width()));
    return part;
}

Rect placePart(Bitmap& picture, const Bitmap& part, int x, int y) {
    const Rect r = clippedTo({x, y, x + part.width(), y + part.height()}, picture);
    // The subtractions skip what was clipped off: with x = -2, r.left is 0 and copying starts at
    // the part's column 2.
    for (int row = r.top; row < r.bottom; ++row)
        std::memcpy(pixelAt(picture, r.left, row), pixelAt(part, r.left - x, row - y), bytesOfRow(r.width()));
    return r;
}

Rect fillPart(Bitmap& picture, const Rect& rect, Colour colour) {
    const Rect r = clippedTo(rect, picture);
    // An empty r has no first row to address.
    if (r.isEmpty()) return r;
    std::uint8_t* first = pixelAt(picture, r.left, r.top);
    for (int x = 0; x < r.width(); ++x) {
        first[3 * x] = redOf(colour);
        first[3 * x + 1] = greenOf(colour);
        first[3 * x + 2] = blueOf(colour);
    }
    for (int y = r.top + 1; y < r.bottom; ++y) std::memcpy(pixelAt(picture, r.left, y), first, bytesOfRow(r.width()));
    return r;
}

}  // namespace doodle
