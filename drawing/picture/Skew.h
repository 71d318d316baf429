// Slanting a picture: a horizontal skew shifts each row sideways, a vertical skew each column
// up or down, by the tangent of the angle per pixel. The picture grows to hold the slanted
// figure; the corners it uncovers are white.
#pragma once

#include "Bitmap.h"
#include "PictureSize.h"

namespace doodle {

inline constexpr int MAX_SKEW_DEGREES = 89;

// Positive horizontal degrees lean the picture forward (the top to the right), positive
// vertical degrees make it rise (the right side up). Degrees from -89 to 89.
struct SkewAngles {
    int horizontal = 0;
    int vertical = 0;
};

// The size the skew gives (64-bit: steep angles reach far beyond any picture).
struct SkewedSize {
    std::int64_t width = 0;
    std::int64_t height = 0;
};
SkewedSize skewedSize(int width, int height, SkewAngles angles);

// The horizontal skew first, the vertical one on its result. The caller checks skewedSize.
Bitmap skewed(const Bitmap& picture, SkewAngles angles);

}  // namespace doodle
