// A one-pixel line from A to B as a sequence of pixels numbered from A (0) up to, but not
// including, B. Pixel i steps i along the major axis and round(i * minor / major) along the
// other, so a line and its clipped part agree pixel for pixel.
#pragma once

#include "RasterSpans.h"

#include <cstdint>

namespace doodle {

class ThinLine {
public:
    ThinLine(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1);

    std::int64_t length() const { return length_; }
    std::int64_t xAt(std::int64_t i) const { return xMajor_ ? majorAt(i) : minorAt(i); }
    std::int64_t yAt(std::int64_t i) const { return xMajor_ ? minorAt(i) : majorAt(i); }
    // The numbers of the pixels inside [0, width) x [0, height), found without walking the line.
    Span visible(std::int64_t width, std::int64_t height) const;

private:
    std::int64_t majorAt(std::int64_t i) const { return majorStart_ + i * majorStep_; }
    std::int64_t minorAt(std::int64_t i) const;

    bool xMajor_ = true;
    std::int64_t majorStart_ = 0, minorStart_ = 0;
    std::int64_t majorStep_ = 1;
    std::int64_t minorDelta_ = 0;  // signed change of the minor coordinate over the whole line
    std::int64_t length_ = 0;      // pixels painted: |change of the major coordinate|
};

}  // namespace doodle
