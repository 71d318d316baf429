// A photograph-like test picture: gradients, waves and a little noise, so files compress as
// photographs do rather than as flat fills. Made a row at a time, for pictures too large to hold.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace bench {

// Row y of a width x height picture as RGB bytes into rgb (3 * width bytes).
inline void photoLikeRow(int y, int width, int height, uint8_t* rgb) {
    unsigned state = 1u + static_cast<unsigned>(y) * 2654435761u;
    for (int x = 0; x < width; ++x) {
        state = state * 1103515245u + 12345u;
        const int noise = static_cast<int>((state >> 16) & 15) - 8;
        const double wave = 60.0 * std::sin(x / 37.0) * std::cos(y / 53.0);
        rgb[3 * x] = static_cast<uint8_t>(std::clamp(x * 200 / width + 30 + noise + static_cast<int>(wave), 0, 255));
        rgb[3 * x + 1] = static_cast<uint8_t>(std::clamp(y * 200 / height + 20 + noise, 0, 255));
        rgb[3 * x + 2] = static_cast<uint8_t>(std::clamp(128 + static_cast<int>(wave) - noise, 0, 255));
    }
}

}  // namespace bench
