// The sizes a picture may take: every side from 1 to MAX_PICTURE_SIDE pixels, and no more
// pixels than any picture file may hold.
#pragma once

#include <QString>

#include <cstdint>

namespace doodle {

inline constexpr int MAX_PICTURE_SIDE = 32768;

struct PictureSize {
    int width = 0;
    int height = 0;
    friend bool operator==(const PictureSize&, const PictureSize&) = default;
};

// Throws std::invalid_argument, with a message saying what is allowed, for a size outside
// those limits.
PictureSize checkedPictureSize(std::int64_t width, std::int64_t height);

// The size typed into two fields: whole decimal numbers of pixels, blanks around them allowed.
// Throws std::invalid_argument naming the field for anything else.
PictureSize pictureSizeFromText(const QString& width, const QString& height);

}  // namespace doodle
