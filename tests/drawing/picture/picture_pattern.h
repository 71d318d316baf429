// Small pictures with known pixels for the picture operations' tests.
#pragma once

#include "Bitmap.h"
#include "Geometry.h"

#include <string>

namespace picturetest {

using doodle::Bitmap;

// Every pixel tells where it stands (for pictures up to 256 wide and high).
inline Bitmap pattern(int width, int height) {
    Bitmap bitmap(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.setPixel(x, y, doodle::rgb(std::uint8_t(x), std::uint8_t(y), std::uint8_t(x * 7 + y * 13)));
    return bitmap;
}

inline std::string sizeName(const Bitmap& b) { return std::to_string(b.width()) + "x" + std::to_string(b.height()); }

}  // namespace picturetest
