/*
 * Complements each byte of the clipped rows, so 200 becomes 55, and a second call with the same
 * rectangle restores the picture.
 */
#include "Invert.h"

#include "PictureRegion.h"

namespace doodle {

void invertColours(Bitmap& picture, const Rect& rect) {
    const Rect r = clippedTo(rect, picture);
    const std::size_t bytes = bytesOfRow(r.width());
    for (int y = r.top; y < r.bottom; ++y) {
        std::uint8_t* row = pixelAt(picture, r.left, y);
        for (std::size_t i = 0; i < bytes; ++i) row[i] = static_cast<std::uint8_t>(~row[i]);
    }
}

}  // namespace doodle
