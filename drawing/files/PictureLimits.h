// The largest picture any reader accepts: checked against the declared size before anything is
// allocated, so a hostile header cannot ask for gigabytes.
#pragma once

#include <cstdint>

namespace doodle {

inline constexpr std::int64_t kMaxPictureSide = 65535;
inline constexpr std::int64_t kMaxPicturePixels = std::int64_t{1} << 28;

// Sizes arrive as 64-bit values so that a header's 32-bit fields cannot overflow on the way.
inline bool isAcceptablePictureSize(std::int64_t width, std::int64_t height) {
    return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
           width * height <= kMaxPicturePixels;
}

}  // namespace doodle
