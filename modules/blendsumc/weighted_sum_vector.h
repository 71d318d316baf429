// The weighted sum in vector registers: four elements at a time with AVX2 (chosen at run
// time), two with SSE2. Each element takes exactly the steps of sumAt: the first product is
// the running sum (adding it to +0 changes only the sign of a zero, which matters only for
// floating results), every further product is added in image order, the offset after them,
// and no product is fused with its addition; the conversion is convertTo's vector form.
#pragma once

#include <immintrin.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#include "class_conversion_lanes.h"
#include "weighted_sum.h"

namespace blendsumc {

namespace vector_detail {

template <typename Out>
inline constexpr bool FLOATING = std::is_floating_point_v<Out>;

inline int32_t loadBytes4(const void* p) {
    int32_t bits;
    std::memcpy(&bits, p, sizeof bits);
    return bits;
}

// ---- AVX2: four elements ------------------------------------------------------------------

template <typename In>
[[gnu::target("avx2")]] inline __m256d load4(const In* p) {
    if constexpr (std::is_same_v<In, double>) {
        return _mm256_loadu_pd(p);
    } else if constexpr (std::is_same_v<In, float>) {
        return _mm256_cvtps_pd(_mm_loadu_ps(p));
    } else if constexpr (std::is_same_v<In, int32_t>) {
        return _mm256_cvtepi32_pd(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    } else if constexpr (std::is_same_v<In, uint32_t>) {
        // x - 2^31 as a signed value, converted, plus 2^31: exact for every uint32.
        const __m128i shifted = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)),
                                              _mm_set1_epi32(std::numeric_limits<int32_t>::min()));
        return _mm256_add_pd(_mm256_cvtepi32_pd(shifted), _mm256_set1_pd(2147483648.0));
    } else if constexpr (std::is_same_v<In, int16_t>) {
        return _mm256_cvtepi32_pd(_mm_cvtepi16_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))));
    } else if constexpr (std::is_same_v<In, uint16_t>) {
        return _mm256_cvtepi32_pd(_mm_cvtepu16_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))));
    } else if constexpr (std::is_same_v<In, int8_t>) {
        return _mm256_cvtepi32_pd(_mm_cvtepi8_epi32(_mm_cvtsi32_si128(loadBytes4(p))));
    } else {
        static_assert(std::is_same_v<In, uint8_t>);
        return _mm256_cvtepi32_pd(_mm_cvtepu8_epi32(_mm_cvtsi32_si128(loadBytes4(p))));
    }
}

template <typename In, typename Out>
[[gnu::target("avx2")]] inline __m256d firstTerm4(const In* a, __m256d weight) {
    const __m256d product = _mm256_mul_pd(load4(a), weight);
    if constexpr (FLOATING<Out>) return _mm256_add_pd(_mm256_setzero_pd(), product);
    return product;
}

// Runs sum(i), the four sums from element i on, over the whole array, eight elements per step
// while they last; the rest goes the plain way.
template <typename In, typename Out, typename Sum4>
[[gnu::target("avx2")]] inline void eachFour(const SumTerms& t, Out* out, const Sum4& sum) {
    const __m256d offset = _mm256_set1_pd(t.offset);
    const int32_t count = t.elementCount;
    int32_t i = 0;
    for (; i <= count - 8; i += 8)
        storeConverted8(out + i, _mm256_add_pd(sum(i), offset), _mm256_add_pd(sum(i + 4), offset));
    for (; i <= count - 4; i += 4) storeConverted4(out + i, _mm256_add_pd(sum(i), offset));
    sumPlain<In, Out>(t, out, i);
}

// ---- SSE2: two elements -------------------------------------------------------------------

template <typename In>
inline __m128d load2(const In* p) {
    if constexpr (std::is_same_v<In, double>) {
        return _mm_loadu_pd(p);
    } else if constexpr (std::is_same_v<In, float>) {
        return _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))));
    } else if constexpr (std::is_same_v<In, int32_t>) {
        return _mm_cvtepi32_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
    } else if constexpr (std::is_same_v<In, uint32_t>) {
        const __m128i shifted = _mm_xor_si128(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)),
                                              _mm_set1_epi32(std::numeric_limits<int32_t>::min()));
        return _mm_add_pd(_mm_cvtepi32_pd(shifted), _mm_set1_pd(2147483648.0));
    } else {
        // SSE2 has no widening of narrow integers; two scalar conversions are exact too.
        return _mm_set_pd(static_cast<double>(p[1]), static_cast<double>(p[0]));
    }
}

template <typename In, typename Out>
inline __m128d firstTerm2(const In* a, __m128d weight) {
    const __m128d product = _mm_mul_pd(load2(a), weight);
    if constexpr (FLOATING<Out>) return _mm_add_pd(_mm_setzero_pd(), product);
    return product;
}

}  // namespace vector_detail

namespace vector_detail {

// The four running sums from element i on, for two images: both weights and both streams
// stay in registers.
template <typename In, typename Out>
struct TwoImageSums {
    const In* a;
    const In* b;
    __m256d w0, w1;
    [[gnu::target("avx2")]] __m256d operator()(int32_t i) const {
        return _mm256_add_pd(firstTerm4<In, Out>(a + i, w0), _mm256_mul_pd(load4(b + i), w1));
    }
};

template <typename In, typename Out>
struct ManyImageSums {
    const In* const* in;
    const double* weights;
    int32_t n;
    __m256d w0;
    [[gnu::target("avx2")]] __m256d operator()(int32_t i) const {
        __m256d s = firstTerm4<In, Out>(in[0] + i, w0);
        for (int32_t j = 1; j < n; ++j)
            s = _mm256_add_pd(s, _mm256_mul_pd(load4(in[j] + i), _mm256_broadcast_sd(weights + j)));
        return s;
    }
};

}  // namespace vector_detail

template <typename In, typename Out>
[[gnu::target("avx2")]] void sumAvx2(const SumTerms& t, Out* out) {
    using namespace vector_detail;
    const auto* const* in = reinterpret_cast<const In* const*>(t.images);
    const __m256d w0 = _mm256_set1_pd(t.weights[0]);
    if (t.imageCount == 2)
        eachFour<In, Out>(t, out, TwoImageSums<In, Out>{in[0], in[1], w0, _mm256_set1_pd(t.weights[1])});
    else eachFour<In, Out>(t, out, ManyImageSums<In, Out>{in, t.weights, t.imageCount, w0});
}

template <typename In, typename Out>
void sumSse2(const SumTerms& t, Out* out) {
    using namespace vector_detail;
    const auto* const* in = reinterpret_cast<const In* const*>(t.images);
    const int32_t n = t.imageCount;
    const int32_t count = t.elementCount;
    const __m128d offset = _mm_set1_pd(t.offset);
    const __m128d w0 = _mm_set1_pd(t.weights[0]);
    int32_t i = 0;
    for (; i <= count - 2; i += 2) {
        __m128d s = firstTerm2<In, Out>(in[0] + i, w0);
        for (int32_t j = 1; j < n; ++j) s = _mm_add_pd(s, _mm_mul_pd(load2(in[j] + i), _mm_set1_pd(t.weights[j])));
        storeConverted2(out + i, _mm_add_pd(s, offset));
    }
    sumPlain<In, Out>(t, out, i);
}

}  // namespace blendsumc
