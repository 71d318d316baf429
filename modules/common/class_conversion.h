// Conversion of a computed double to the element type of a result, the rules the modules
// share. NaN becomes 0 and values beyond the range saturate for every integer class; the
// rounding then differs by module:
//   convertTo          halves away from zero, as trunc(v + 0.5) or trunc(v - 0.5) with the
//                      half added in double precision (linear combinations, resampling);
//   convertLimitedTo   limited to the range first, then floor(v + 0.5) (grayscale
//                      morphology with heights).
// Single keeps NaN and overflows to an infinity; double stores the value as is. Always
// inlined: kernel files built for AVX2 use them too (kernel_build.h).
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "single_conversion.h"

namespace class_conversion_detail {

// Double as is, single rounded to nearest, and for integer classes NaN to 0 and `integer`
// for the rest.
template <typename Out, typename Integer>
[[gnu::always_inline]] inline Out convertWith(double v, Integer integer) {
    if constexpr (std::is_same_v<Out, double>) {
        return v;
    } else if constexpr (std::is_same_v<Out, float>) {
        return toSingle(v);
    } else {
        if (std::isnan(v)) return 0;
        return integer(v, static_cast<double>(std::numeric_limits<Out>::min()),
                       static_cast<double>(std::numeric_limits<Out>::max()));
    }
}

}  // namespace class_conversion_detail

// Adding the half in double precision is part of the rule, not an approximation of it:
// callers' stored results rely on 0.49999999999999994 + 0.5 rounding up to 1, so the sum is
// formed exactly as written and not replaced by an exact split of the fraction.
template <typename Out>
[[gnu::always_inline]] inline Out convertTo(double v) {
    return class_conversion_detail::convertWith<Out>(v, [](double x, double lowest, double highest) -> Out {
        if (x > highest) return std::numeric_limits<Out>::max();
        if (x < lowest) return std::numeric_limits<Out>::min();
        // In range, so x +- 0.5 truncated fits a 64-bit integer for every class up to 32 bits.
        if (x < 0) return static_cast<Out>(static_cast<int64_t>(x - 0.5));
        if (x > 0) return static_cast<Out>(static_cast<int64_t>(x + 0.5));
        return 0;
    });
}

template <typename Out>
[[gnu::always_inline]] inline Out convertLimitedTo(double v) {
    return class_conversion_detail::convertWith<Out>(v, [](double x, double lowest, double highest) -> Out {
        return static_cast<Out>(std::floor(std::fmin(std::fmax(x, lowest), highest) + 0.5));
    });
}
