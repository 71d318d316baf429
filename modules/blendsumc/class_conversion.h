// Conversion of a combined double value to the element type of the result: NaN becomes 0,
// values beyond the range saturate, the rest round to the nearest integer with halves away
// from zero. Single keeps NaN and overflows to an infinity; double stores the value as is.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "single_conversion.h"

namespace blendsumc {

// Nearest integer, halves away from zero, for |v| well inside the 64-bit range. Splitting off
// the fraction is exact, whereas v + 0.5 rounds up for the largest double below one half.
// Branch-free, since with image data the fraction is as good as random.
inline int64_t roundHalfAway(double v) {
    const auto whole = static_cast<int64_t>(v);  // toward zero
    const double fraction = v - static_cast<double>(whole);
    return whole + static_cast<int64_t>(fraction >= 0.5) - static_cast<int64_t>(fraction <= -0.5);
}

template <typename Out>
Out convertTo(double v) {
    if constexpr (std::is_same_v<Out, double>) {
        return v;
    } else if constexpr (std::is_same_v<Out, float>) {
        return toSingle(v);
    } else {
        using limits = std::numeric_limits<Out>;
        if (std::isnan(v)) return 0;
        if (v > static_cast<double>(limits::max())) return limits::max();
        if (v < static_cast<double>(limits::min())) return limits::min();
        return static_cast<Out>(roundHalfAway(v));
    }
}

}  // namespace blendsumc
