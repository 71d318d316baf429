#include "Skew.h"

#include "PictureRegion.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>

namespace doodle {
namespace {

double slope(int degrees) { return std::tan(degrees * std::numbers::pi / 180.0); }

// The shift of the line farthest from the one that stays put, among count lines.
std::int64_t reach(std::int64_t count, int degrees) {
    return count < 2 ? 0 : std::llround(double(count - 1) * std::abs(slope(degrees)));
}

// How far line i of count is shifted: the lines at the end that stays put shift by 0.
struct Shift {
    double perLine;  // pixels of shift per line
    bool fromStart;  // line 0 stays put
    int count;
    int of(int line) const { return static_cast<int>(std::lround((fromStart ? line : count - 1 - line) * perLine)); }
};

// Leaning forward moves the top right, so the bottom row stays put.
Shift rowShift(int degrees, int rows) { return {std::abs(slope(degrees)), degrees < 0, rows}; }
// Rising moves the right side up, so the rightmost column stays put.
Shift columnShift(int degrees, int columns) { return {std::abs(slope(degrees)), degrees < 0, columns}; }

Bitmap skewRows(const Bitmap& picture, int degrees) {
    const Shift shift = rowShift(degrees, picture.height());
    Bitmap result(picture.width() + static_cast<int>(reach(picture.height(), degrees)), picture.height());
    for (int y = 0; y < picture.height(); ++y)
        std::memcpy(pixelAt(result, shift.of(y), y), picture.row(y), bytesOfRow(picture.width()));
    return result;
}

Bitmap skewColumns(const Bitmap& picture, int degrees) {
    const Shift shift = columnShift(degrees, picture.width());
    Bitmap result(picture.width(), picture.height() + static_cast<int>(reach(picture.width(), degrees)));
    for (int x = 0; x < picture.width(); ++x) {
        const int down = shift.of(x);
        for (int y = 0; y < picture.height(); ++y) std::memcpy(pixelAt(result, x, y + down), pixelAt(picture, x, y), 3);
    }
    return result;
}

}  // namespace

SkewedSize skewedSize(int width, int height, SkewAngles angles) {
    // The vertical skew acts on the horizontally skewed picture, wider by then.
    const std::int64_t wide = width + reach(height, angles.horizontal);
    return {wide, height + reach(wide, angles.vertical)};
}

Bitmap skewed(const Bitmap& picture, SkewAngles angles) {
    Bitmap result = angles.horizontal == 0 ? picture : skewRows(picture, angles.horizontal);
    return angles.vertical == 0 ? result : skewColumns(result, angles.vertical);
}

}  // namespace doodle
