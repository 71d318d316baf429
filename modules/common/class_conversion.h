// Conversion of a combined double value to the element type of the result: NaN becomes 0,
// values beyond the range saturate, the rest round to the nearest integer with halves away
// from zero. Single keeps NaN and overflows to an infinity; double stores the value as is.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "single_conversion.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// out[k] = convertTo<Out>(sums[k] + offset) for a block. For 8- and 16-bit results two values
// go at a time through the same steps in vector registers (NaN to 0, saturate, split off the
// fraction exactly, halves away from zero), which the compiler does not find on its own.
template <typename Out>
void convertBlock(const double* sums, double offset, Out* out, int32_t length) {
    int32_t k = 0;
#if defined(__SSE2__)
    if constexpr (std::is_integral_v<Out> && sizeof(Out) <= 2) {
        using limits = std::numeric_limits<Out>;
        const __m128d lo = _mm_set1_pd(static_cast<double>(limits::min()));
        const __m128d hi = _mm_set1_pd(static_cast<double>(limits::max()));
        const __m128d add = _mm_set1_pd(offset);
        const __m128d half = _mm_set1_pd(0.5);
        const __m128d minusHalf = _mm_set1_pd(-0.5);
        for (; k + 2 <= length; k += 2) {
            __m128d v = _mm_add_pd(_mm_loadu_pd(sums + k), add);
            v = _mm_and_pd(v, _mm_cmpeq_pd(v, v));  // NaN becomes 0
            v = _mm_min_pd(_mm_max_pd(v, lo), hi);  // saturated values are whole, so rounding keeps them
            const __m128i whole = _mm_cvttpd_epi32(v);
            const __m128d fraction = _mm_sub_pd(v, _mm_cvtepi32_pd(whole));
            // All-ones lanes (-1) where the fraction reaches a half, moved to the low two 32-bit lanes.
            const __m128i up = _mm_shuffle_epi32(_mm_castpd_si128(_mm_cmpge_pd(fraction, half)), 0x08);
            const __m128i down = _mm_shuffle_epi32(_mm_castpd_si128(_mm_cmple_pd(fraction, minusHalf)), 0x08);
            const __m128i rounded = _mm_add_epi32(_mm_sub_epi32(whole, up), down);
            out[k] = static_cast<Out>(_mm_cvtsi128_si32(rounded));
            out[k + 1] = static_cast<Out>(_mm_cvtsi128_si32(_mm_srli_si128(rounded, 4)));
        }
    }
#endif
    for (; k < length; ++k) out[k] = convertTo<Out>(sums[k] + offset);
}

}  // namespace blendsumc
