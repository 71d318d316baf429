// The largest picture any reader accepts, and the longest file a picture may come in: both are
// checked against the header before anything is allocated or the body is read, so a hostile or
// endless file cannot ask for gigabytes.
#pragma once

#include <cstdint>

namespace doodle {

inline constexpr std::int64_t kMaxPictureSide = 65535;
inline constexpr std::int64_t kMaxPicturePixels = std::int64_t{1} << 28;

// Room for what a file may hold besides the picture data: metadata, thumbnails, colour profiles.
inline constexpr std::int64_t kExtraFileBytes = std::int64_t{16} << 20;

// Sizes arrive as 64-bit values so that a header's 32-bit fields cannot overflow on the way.
inline bool isAcceptablePictureSize(std::int64_t width, std::int64_t height,
                                    std::int64_t maxPixels = kMaxPicturePixels) {
    return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
           width * height <= maxPixels;
}

// largestBody: the most bytes the declared picture's data can take in this format.
inline bool fileSizeIsExplained(std::int64_t fileSize, std::int64_t largestBody) {
    return fileSize <= largestBody + kExtraFileBytes;
}

}  // namespace doodle
