#include "ThinLine.h"

#include <algorithm>
#include <cstdlib>

namespace doodle {

namespace {

// Floor of a / b for b > 0, in 128 bits: i * delta reaches 2^64 for lines across the int range.
std::int64_t floorDiv(__int128 a, __int128 b) {
    __int128 q = a / b;
    if ((a % b != 0) && (a < 0)) --q;
    return static_cast<std::int64_t>(q);
}

// The first i in [lo, hi) for which the monotone predicate holds, hi when none does.
template <class Predicate>
std::int64_t firstWhere(std::int64_t lo, std::int64_t hi, Predicate holds) {
    while (lo < hi) {
        const std::int64_t mid = lo + (hi - lo) / 2;
        if (holds(mid)) hi = mid;
        else lo = mid + 1;
    }
    return lo;
}

}  // namespace

ThinLine::ThinLine(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1) {
    const std::int64_t dx = x1 - x0, dy = y1 - y0;
    xMajor_ = std::llabs(dx) >= std::llabs(dy);
    majorStart_ = xMajor_ ? x0 : y0;
    minorStart_ = xMajor_ ? y0 : x0;
    const std::int64_t majorDelta = xMajor_ ? dx : dy;
    minorDelta_ = xMajor_ ? dy : dx;
    majorStep_ = majorDelta < 0 ? -1 : 1;
    length_ = std::llabs(majorDelta);
}

std::int64_t ThinLine::minorAt(std::int64_t i) const {
    // round(i * minorDelta / length), halves to the smaller coordinate: the floor of
    // (2 i minorDelta + length - 1) / (2 length)
    return minorStart_ + floorDiv(__int128{2} * i * minorDelta_ + length_ - 1, __int128{2} * length_);
}

Span ThinLine::visible(std::int64_t width, std::int64_t height) const {
    if (length_ == 0) return {};
    const std::int64_t majorSize = xMajor_ ? width : height, minorSize = xMajor_ ? height : width;
    // Major coordinate inside [0, majorSize): an interval of i, as the major axis moves by one a step.
    std::int64_t lo = 0, hi = length_;
    if (majorStep_ > 0) {
        lo = std::max(lo, -majorStart_);
        hi = std::min(hi, majorSize - majorStart_);
    } else {
        lo = std::max(lo, majorStart_ - (majorSize - 1));
        hi = std::min(hi, majorStart_ + 1);
    }
    if (lo >= hi) return {};
    // The minor coordinate is monotone in i: cut off the parts before and after the bitmap.
    const bool rising = minorDelta_ >= 0;
    const std::int64_t first =
        firstWhere(lo, hi, [&](std::int64_t i) { return rising ? minorAt(i) >= 0 : minorAt(i) < minorSize; });
    const std::int64_t last =
        firstWhere(first, hi, [&](std::int64_t i) { return rising ? minorAt(i) >= minorSize : minorAt(i) < 0; });
    return {first, last};
}

}  // namespace doodle
