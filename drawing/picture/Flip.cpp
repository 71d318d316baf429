#include "Flip.h"

#include "PictureRegion.h"

#include <cstring>
#include <vector>

namespace doodle {

void copyReversed(std::uint8_t* to, const std::uint8_t* from, int count) {
    const std::uint8_t* p = from + bytesOfRow(count);
    for (int i = 0; i < count; ++i) {
        p -= 3;
        to[0] = p[0];
        to[1] = p[1];
        to[2] = p[2];
        to += 3;
    }
}

// Each row goes through a buffer: reversing into it and copying back streams the row twice
// through the cache instead of swapping pixels from both ends.
void flipHorizontal(Bitmap& picture, const Rect& rect) {
    const Rect r = clippedTo(rect, picture);
    std::vector<std::uint8_t> reversed(bytesOfRow(r.width()));
    for (int y = r.top; y < r.bottom; ++y) {
        std::uint8_t* row = pixelAt(picture, r.left, y);
        copyReversed(reversed.data(), row, r.width());
        std::memcpy(row, reversed.data(), reversed.size());
    }
}

void flipVertical(Bitmap& picture, const Rect& rect) {
    const Rect r = clippedTo(rect, picture);
    std::vector<std::uint8_t> held(bytesOfRow(r.width()));
    for (int top = r.top, bottom = r.bottom - 1; top < bottom; ++top, --bottom) {
        std::uint8_t* upper = pixelAt(picture, r.left, top);
        std::uint8_t* lower = pixelAt(picture, r.left, bottom);
        std::memcpy(held.data(), upper, held.size());
        std::memcpy(upper, lower, held.size());
        std::memcpy(lower, held.data(), held.size());
    }
}

}  // namespace doodle
