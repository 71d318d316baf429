// The weighted sum in integers, for 8- and 16-bit integer inputs whose weights and offset are
// all multiples of one power of two 2^-k (0.5, 0.25, 3, ...), few enough bits that every term
// fits. Then every product and every partial sum of the double routine is a multiple of 2^-k
// well inside the 53-bit mantissa, so none of them rounds: v is exactly S * 2^-k with
// S = sum of Aj * Wj + OFF in integers (Wj = wj * 2^k, OFF = offset * 2^k), and v is never a
// negative zero (the running sum starts at +0 and exact cancellation gives +0). So is v +- 0.5
// (k >= 1), and trunc(v + 0.5) is (S + 2^(k-1)) >> k, with the sign taken off and put back
// for negative sums. Eight elements go through one multiply-add of 16-bit pairs per two
// images instead of sixteen conversions and multiplications in double.
#pragma once

#include <immintrin.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <type_traits>

#include "weighted_sum.h"
#include "weighted_sum_vector.h"

namespace blendsumc {

// More images than this take the double routine; the scaled weights live on the stack.
constexpr int32_t MAX_FIXED_POINT_IMAGES = 16;

struct FixedPointTerms {
    int32_t shift;                            // k, at least 1
    int32_t offset;                           // OFF
    int16_t weights[MAX_FIXED_POINT_IMAGES];  // Wj
};

template <typename In>
inline constexpr bool HAS_FIXED_POINT_SUM =
    std::is_same_v<In, uint8_t> || std::is_same_v<In, int8_t> || std::is_same_v<In, int16_t>;

// x * 2^k when that is a whole number of at most `limit` in magnitude.
inline std::optional<int64_t> scaledWhole(double x, int32_t k, double limit) {
    const double scaled = std::ldexp(x, k);
    if (!(std::fabs(scaled) <= limit) || scaled != std::trunc(scaled)) return std::nullopt;
    return static_cast<int64_t>(scaled);
}

// The integer form of the sum when it gives exactly the double routine's values, else none.
template <typename In>
std::optional<FixedPointTerms> fixedPointTerms(const SumTerms& t) {
    if constexpr (!HAS_FIXED_POINT_SUM<In>) {
        return std::nullopt;
    } else {
        if (t.imageCount > MAX_FIXED_POINT_IMAGES) return std::nullopt;
        const int64_t largestInput = -int64_t{std::numeric_limits<In>::min()} > std::numeric_limits<In>::max()
                                         ? -int64_t{std::numeric_limits<In>::min()}
                                         : int64_t{std::numeric_limits<In>::max()};
        const double weightLimit = std::numeric_limits<int16_t>::max();
        for (int32_t k = 1; k <= 15; ++k) {
            FixedPointTerms f{k, 0, {}};
            int64_t bound = int64_t{1} << (k - 1);  // the half added before the shift
            bool whole = true;
            for (int32_t j = 0; j < t.imageCount && whole; ++j) {
                const std::optional<int64_t> w = scaledWhole(t.weights[j], k, weightLimit);
                whole = w.has_value();
                if (whole) {
                    f.weights[j] = static_cast<int16_t>(*w);
                    bound += largestInput * std::llabs(*w);
                }
            }
            const std::optional<int64_t> offset = whole ? scaledWhole(t.offset, k, 1e15) : std::nullopt;
            if (!offset) continue;
            f.offset = static_cast<int32_t>(*offset);
            bound += std::llabs(*offset);
            // Every partial sum, the half included, must fit a signed 32-bit lane.
            if (bound > std::numeric_limits<int32_t>::max()) return std::nullopt;
            return f;
        }
        return std::nullopt;
    }
}

namespace fixed_detail {

// Sixteen elements of two images from i on as 16-bit (a, b) pairs: elements 0 ... 7 in the
// first vector, 8 ... 15 in the second, each 128-bit half holding four elements in order.
template <typename In>
[[gnu::target("avx2")]] inline void pairs16(const In* a, const In* b, int32_t i, __m256i& low, __m256i& high) {
    if constexpr (sizeof(In) == 1) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
        const __m128i y = b != nullptr ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i)) : _mm_setzero_si128();
        const __m128i first = _mm_unpacklo_epi8(x, y), second = _mm_unpackhi_epi8(x, y);
        if constexpr (std::is_signed_v<In>) {
            low = _mm256_cvtepi8_epi16(first);
            high = _mm256_cvtepi8_epi16(second);
        } else {
            low = _mm256_cvtepu8_epi16(first);
            high = _mm256_cvtepu8_epi16(second);
        }
    } else {
        const auto* p = reinterpret_cast<const __m128i*>(a + i);
        // No second image: no pointer into it either (an offset from null is undefined).
        const auto* q = b != nullptr ? reinterpret_cast<const __m128i*>(b + i) : nullptr;
        const __m128i x0 = _mm_loadu_si128(p), x1 = _mm_loadu_si128(p + 1);
        const __m128i y0 = b != nullptr ? _mm_loadu_si128(q) : _mm_setzero_si128();
        const __m128i y1 = b != nullptr ? _mm_loadu_si128(q + 1) : _mm_setzero_si128();
        low = _mm256_set_m128i(_mm_unpackhi_epi16(x0, y0), _mm_unpacklo_epi16(x0, y0));
        high = _mm256_set_m128i(_mm_unpackhi_epi16(x1, y1), _mm_unpacklo_epi16(x1, y1));
    }
}

// trunc(v + 0.5) or trunc(v - 0.5) of v = S * 2^-shift: the half added to |S|, shifted, and
// the sign put back (0 stays 0).
[[gnu::target("avx2")]] inline __m256i rounded8(__m256i s, __m256i half, __m128i shift) {
    return _mm256_sign_epi32(_mm256_srl_epi32(_mm256_add_epi32(_mm256_abs_epi32(s), half), shift), s);
}

template <typename Out>
[[gnu::target("avx2")]] inline void storeExact16(Out* p, __m256i s0, __m256i s1, int32_t shift, __m256d unit) {
    if constexpr (std::is_floating_point_v<Out>) {
        // v itself, exactly: S converts exactly and the power of two scales exactly.
        for (const __m256i s : {s0, s1}) {
            storeConverted4(p, _mm256_mul_pd(_mm256_cvtepi32_pd(_mm256_castsi256_si128(s)), unit));
            storeConverted4(p + 4, _mm256_mul_pd(_mm256_cvtepi32_pd(_mm256_extracti128_si256(s, 1)), unit));
            p += 8;
        }
    } else {
        const __m256i half = _mm256_set1_epi32(1 << (shift - 1));
        const __m128i count = _mm_cvtsi32_si128(shift);
        const __m256i r0 = rounded8(s0, half, count), r1 = rounded8(s1, half, count);
        auto* q = reinterpret_cast<__m256i*>(p);
        if constexpr (std::is_same_v<Out, int32_t>) {
            _mm256_storeu_si256(q, r0);
            _mm256_storeu_si256(q + 1, r1);
        } else if constexpr (std::is_same_v<Out, uint32_t>) {
            _mm256_storeu_si256(q, _mm256_max_epi32(r0, _mm256_setzero_si256()));
            _mm256_storeu_si256(q + 1, _mm256_max_epi32(r1, _mm256_setzero_si256()));
        } else {
            // Packing works within 128-bit halves; the permutation puts the elements in order.
            // Through signed words for bytes: the byte pack reads its words as signed.
            const bool unsignedWords = sizeof(Out) == 2 && !std::is_signed_v<Out>;
            const __m256i words = unsignedWords ? _mm256_packus_epi32(r0, r1) : _mm256_packs_epi32(r0, r1);
            const __m256i ordered = _mm256_permute4x64_epi64(words, 0xD8);
            if constexpr (sizeof(Out) == 2) {
                _mm256_storeu_si256(q, ordered);
            } else {
                const __m128i w0 = _mm256_castsi256_si128(ordered), w1 = _mm256_extracti128_si256(ordered, 1);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(p),
                                 std::is_signed_v<Out> ? _mm_packs_epi16(w0, w1) : _mm_packus_epi16(w0, w1));
            }
        }
    }
}

template <typename In, typename Out>
[[gnu::target("avx2")]] inline void sumFixedPoint16(const In* const* in, int32_t n, const __m256i* pairWeights,
                                                    __m256i offset, int32_t shift, __m256d unit, int32_t i, Out* out) {
    __m256i s0 = offset, s1 = offset;
    for (int32_t j = 0; j < n; j += 2) {
        __m256i low, high;
        pairs16(in[j], j + 1 < n ? in[j + 1] : nullptr, i, low, high);
        s0 = _mm256_add_epi32(s0, _mm256_madd_epi16(low, pairWeights[j / 2]));
        s1 = _mm256_add_epi32(s1, _mm256_madd_epi16(high, pairWeights[j / 2]));
    }
    storeExact16(out + i, s0, s1, shift, unit);
}

}  // namespace fixed_detail

template <typename In, typename Out>
[[gnu::target("avx2")]] void sumFixedPointAvx2(const SumTerms& t, const FixedPointTerms& f, Out* out) {
    using namespace fixed_detail;
    const auto* const* in = reinterpret_cast<const In* const*>(t.images);
    const int32_t n = t.imageCount;
    __m256i pairWeights[MAX_FIXED_POINT_IMAGES / 2];
    for (int32_t j = 0; j < n; j += 2) {
        const auto low = static_cast<uint16_t>(f.weights[j]);
        const auto high = static_cast<uint16_t>(j + 1 < n ? f.weights[j + 1] : 0);
        pairWeights[j / 2] = _mm256_set1_epi32(static_cast<int32_t>((uint32_t{high} << 16) | low));
    }
    const __m256i offset = _mm256_set1_epi32(f.offset);
    const __m256d unit = _mm256_set1_pd(std::ldexp(1.0, -f.shift));
    const int32_t count = t.elementCount;
    int32_t i = 0;
    if (n == 2) {
        // The common case, with the one pair of weights and both streams in registers.
        const In* const pair[2] = {in[0], in[1]};
        for (; i <= count - 16; i += 16) sumFixedPoint16(pair, 2, pairWeights, offset, f.shift, unit, i, out);
    } else {
        for (; i <= count - 16; i += 16) sumFixedPoint16(in, n, pairWeights, offset, f.shift, unit, i, out);
    }
    sumPlain<In, Out>(t, out, i);
}

}  // namespace blendsumc
