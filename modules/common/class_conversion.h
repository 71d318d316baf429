// Conversion of a computed double to the element type of a result, the rules the modules
// share. NaN becomes 0 and values beyond the range saturate for every integer class; the
// rounding then differs by module:
//   convertTo          halves away from zero, as trunc(v + 0.5) or trunc(v - 0.5) with the
//                      half added in double precision (linear combinations, resampling);
//   convertLimitedTo   limited to the range first, then floor(v + 0.5) (grayscale
//                      morphology with heights).
// Single keeps NaN and overflows to an infinity; double stores the value as is.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "single_conversion.h"

// Adding the half in double precision is part of the rule, not an approximation of it:
// callers' stored results rely on 0.49999999999999994 + 0.5 rounding up to 1, so the sum is
// formed exactly as written and not replaced by an exact split of the fraction.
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
        // In range, so v +- 0.5 truncated fits a 64-bit integer for every class up to 32 bits.
        if (v < 0) return static_cast<Out>(static_cast<int64_t>(v - 0.5));
        if (v > 0) return static_cast<Out>(static_cast<int64_t>(v + 0.5));
        return 0;
    }
}

template <typename Out>
Out convertLimitedTo(double v) {
    if constexpr (std::is_same_v<Out, double>) {
        return v;
    } else if constexpr (std::is_same_v<Out, float>) {
        return toSingle(v);
    } else {
        using limits = std::numeric_limits<Out>;
        if (std::isnan(v)) return 0;
        const double limited = std::fmin(std::fmax(v, static_cast<double>(limits::min())),
                                         static_cast<double>(limits::max()));
        return static_cast<Out>(std::floor(limited + 0.5));
    }
}

// Earlier spelling, kept for code written against the linear-combination module's copy.
namespace blendsumc {
using ::convertTo;
}
