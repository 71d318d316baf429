// The weighted sum in integers, for 8- and 16-bit integer inputs whose weights and offset are
// all multiples of one power of two 2^-k (0.5, 0.25, 3, ...), few enough bits that every term
// fits. Then every product and every partial sum of the double routine is a multiple of 2^-k
// well inside the 53-bit mantissa, so none of them rounds: v is exactly S * 2^-k with
// S = sum of Aj * Wj + OFF in integers (Wj = wj * 2^k, OFF = offset * 2^k), and v is never a
// negative zero (the running sum starts at +0 and exact cancellation gives +0). So is v +- 0.5
// (k >= 1), and trunc(v + 0.5) is (S + 2^(k-1)) >> k, with the sign taken off and put back
// for negative sums. Eight elements go through one multiply-add of 16-bit pairs per two
// images instead of eight conversions and multiplications in double.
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
    int32_t shift;  // k, at least 1
    int32_t offset;  // OFF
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

template <typename In>
[[gnu::target("avx2")]] inline __m128i load8Words(const In* p) {
    const auto* q = reinterpret_cast<const __m128i*>(p);
    if constexpr (std::is_same_v<In, uint8_t>) return _mm_cvtepu8_epi16(_mm_loadl_epi64(q));
    else if constexpr (std::is_same_v<In, int8_t>) return _mm_cvtepi8_epi16(_mm_loadl_epi64(q));
    else return _mm_loadu_si128(q);
}

// S of eight elements from i on: the images in pairs, each pair one 16-bit multiply-add.
template <typename In>
[[gnu::target("avx2")]] inline __m256i exactSums8(const In* const* in, int32_t n, const __m256i* pairWeights,
                                                   __m256i offset, int32_t i) {
    __m256i s = offset;
    for (int32_t j = 0; j < n; j += 2) {
        const __m128i a = load8Words(in[j] + i);
        const __m128i b = j + 1 < n ? load8Words(in[j + 1] + i) : _mm_setzero_si128();
        const __m256i pairs = _mm256_set_m128i(_mm_unpackhi_epi16(a, b), _mm_unpacklo_epi16(a, b));
        s = _mm256_add_epi32(s, _mm256_madd_epi16(pairs, pairWeights[j / 2]));
    }
    return s;
}

template <typename Out>
[[gnu::target("avx2")]] inline void storeExact8(Out* p, __m256i s, int32_t shift, __m256d unit) {
    if constexpr (std::is_floating_point_v<Out>) {
        // v itself, exactly: S converts exactly and the power of two scales exactly.
        vector_detail::store4(p, _mm256_mul_pd(_mm256_cvtepi32_pd(_mm256_castsi256_si128(s)), unit));
        vector_detail::store4(p + 4, _mm256_mul_pd(_mm256_cvtepi32_pd(_mm256_extracti128_si256(s, 1)), unit));
    } else {
        const __m256i half = _mm256_set1_epi32(1 << (shift - 1));
        const __m128i count = _mm_cvtsi32_si128(shift);
        const __m256i magnitude = _mm256_srl_epi32(_mm256_add_epi32(_mm256_abs_epi32(s), half), count);
        const __m256i rounded = _mm256_sign_epi32(magnitude, s);
        const __m128i a = _mm256_castsi256_si128(rounded);
        const __m128i b = _mm256_extracti128_si256(rounded, 1);
        auto* q = reinterpret_cast<__m128i*>(p);
        if constexpr (std::is_same_v<Out, int32_t>) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), rounded);
        } else if constexpr (std::is_same_v<Out, uint32_t>) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), _mm256_max_epi32(rounded, _mm256_setzero_si256()));
        } else if constexpr (sizeof(Out) == 2) {
            _mm_storeu_si128(q, std::is_signed_v<Out> ? _mm_packs_epi32(a, b) : _mm_packus_epi32(a, b));
        } else {
            const __m128i words = _mm_packs_epi32(a, b);
            _mm_storel_epi64(q, std::is_signed_v<Out> ? _mm_packs_epi16(words, words) : _mm_packus_epi16(words, words));
        }
    }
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
    int32_t i = 0;
    for (; i <= t.elementCount - 8; i += 8) storeExact8(out + i, exactSums8(in, n, pairWeights, offset, i), f.shift, unit);
    sumPlain<In, Out>(t, out, i);
}

}  // namespace blendsumc
