// Stretching a picture to another size: smooth (each new pixel the average of the area it
// covers when shrinking, linear between neighbours when growing) or nearest neighbour.
#pragma once

#include "Bitmap.h"

#include <cstdint>
#include <vector>

namespace doodle {

enum class StretchFilter { smooth, nearest };

// width and height must be positive (checked by the caller against the picture limits).
Bitmap stretched(const Bitmap& picture, int width, int height, StretchFilter filter);

// The smooth filter's weights along one axis: output i is the sum over k < perOutput of
// weights[i * perOutput + k] times source pixel first[i] + k, the weights summing to
// WEIGHT_ONE. Exposed for tests.
inline constexpr int WEIGHT_BITS = 12;
inline constexpr std::uint32_t WEIGHT_ONE = 1u << WEIGHT_BITS;
struct AxisWeights {
    int perOutput = 0;
    std::vector<int> first;
    std::vector<std::uint32_t> weights;
};
AxisWeights smoothWeights(int sourceSize, int outputSize);

// Smooth stretching to exactly half the width and height, the common case made fast; the
// same pixels as the general smooth routine. Exposed for tests.
Bitmap halved(const Bitmap& picture);
// The general smooth routine, whatever the sizes.
Bitmap smoothStretch(const Bitmap& picture, int width, int height);

}  // namespace doodle
