// Double to single without undefined behaviour: IEEE round-to-nearest, with overflow to an
// infinity spelled out because converting an out-of-range double is undefined in C++.
#pragma once

#include <limits>

[[gnu::always_inline]] inline float toSingle(double v) {
    // Halfway between the largest single and 2^128: from here on, nearest-even gives infinity.
    constexpr double overflowThreshold = 340282356779733661637539395458142568448.0;  // 2^128 - 2^103
    if (v >= overflowThreshold) return std::numeric_limits<float>::infinity();
    if (v <= -overflowThreshold) return -std::numeric_limits<float>::infinity();
    constexpr double largest = std::numeric_limits<float>::max();
    if (v > largest) return std::numeric_limits<float>::max();
    if (v < -largest) return -std::numeric_limits<float>::max();
    return static_cast<float>(v);  // NaN stays NaN
}
