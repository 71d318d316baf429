// The benchmark's problem, the same for every peer: a 2048 x 2048 picture (double, or uint8
// with three colour planes) warped through a smooth map, a small rotation and scale with a
// gentle ripple, some of whose points fall outside the picture.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace warpbench {

constexpr int32_t SIDE = 2048;
constexpr size_t PIXELS = static_cast<size_t>(SIDE) * SIDE;

// 0-based source coordinates (row, column) of output location (i, j).
inline void sourcePoint(int32_t i, int32_t j, double& row, double& column) {
    const double centre = (SIDE - 1) / 2.0;
    const double angle = 0.05, scale = 1.08;
    const double u = i - centre, v = j - centre;
    row = centre + scale * (std::cos(angle) * u - std::sin(angle) * v) + 1.5 * std::sin(j / 97.0 + 0.3);
    column = centre + scale * (std::sin(angle) * u + std::cos(angle) * v) + 1.5 * std::sin(i / 131.0 + 1.1);
}

// Keys' cubic with a = -0.5 at `count` distances from 0 to 2.
inline std::vector<double> keysCubic(int count) {
    std::vector<double> samples;
    const double a = -0.5;
    for (int k = 0; k < count; ++k) {
        const double x = 2.0 * k / (count - 1);
        samples.push_back(x <= 1 ? (a + 2) * x * x * x - (a + 3) * x * x + 1
                                 : a * x * x * x - 5 * a * x * x + 8 * a * x - 4 * a);
    }
    return samples;
}

}  // namespace warpbench
