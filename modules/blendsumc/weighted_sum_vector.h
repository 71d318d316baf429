// The weighted sum in vector registers: four elements at a time with AVX2 (chosen at run
// time), two with SSE2. Each element takes exactly the steps of sumAt: the first product is
// the running sum (adding it to +0 changes only the sign of a zero, which matters only for
// floating results), every further product is added in image order, the offset after them,
// and no product is fused with its addition. The conversion clamps before it rounds, which
// gives the same integer, since the ends of every class range are whole.
#pragma once

#include <immintrin.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#include "weighted_sum.h"

namespace blendsumc {

namespace vector_detail {

template <typename Out>
inline constexpr bool FLOATING = std::is_floating_point_v<Out>;

template <typename Out>
constexpr double lowest() { return static_cast<double>(std::numeric_limits<Out>::min()); }
template <typename Out>
constexpr double highest() { return static_cast<double>(std::numeric_limits<Out>::max()); }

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

// NaN to 0, clamped to the class range, plus a half of v's sign: ready to truncate.
template <typename Out>
[[gnu::target("avx2")]] inline __m256d halfAdded4(__m256d v) {
    const __m256d half = _mm256_set1_pd(0.5);
    if constexpr (std::is_signed_v<Out>) {
        v = _mm256_and_pd(v, _mm256_cmp_pd(v, v, _CMP_ORD_Q));
        v = _mm256_min_pd(_mm256_max_pd(v, _mm256_set1_pd(lowest<Out>())), _mm256_set1_pd(highest<Out>()));
        return _mm256_add_pd(v, _mm256_or_pd(_mm256_and_pd(v, _mm256_set1_pd(-0.0)), half));
    } else {
        // max returns its second operand for NaN, here 0.
        v = _mm256_min_pd(_mm256_max_pd(v, _mm256_setzero_pd()), _mm256_set1_pd(highest<Out>()));
        return _mm256_add_pd(v, half);
    }
}

template <typename Out>
[[gnu::target("avx2")]] inline void store4(Out* p, __m256d v) {
    if constexpr (std::is_same_v<Out, double>) {
        _mm256_storeu_pd(p, v);
    } else if constexpr (std::is_same_v<Out, float>) {
        _mm_storeu_ps(p, _mm256_cvtpd_ps(v));  // nearest, overflow to an infinity, NaN kept
    } else if constexpr (std::is_same_v<Out, uint32_t>) {
        // Truncated, then 2^52 added: the low 32 bits of each mantissa hold the integer.
        const __m256d whole = _mm256_round_pd(halfAdded4<Out>(v), _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
        const __m256i bits = _mm256_castpd_si256(_mm256_add_pd(whole, _mm256_set1_pd(4503599627370496.0)));
        const __m256i low = _mm256_permutevar8x32_epi32(bits, _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm256_castsi256_si128(low));
    } else {
        const __m128i lanes = _mm256_cvttpd_epi32(halfAdded4<Out>(v));
        if constexpr (std::is_same_v<Out, int32_t>) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p), lanes);
        } else if constexpr (sizeof(Out) == 2) {
            const __m128i packed = std::is_signed_v<Out> ? _mm_packs_epi32(lanes, lanes) : _mm_packus_epi32(lanes, lanes);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(p), packed);
        } else {
            const __m128i words = _mm_packs_epi32(lanes, lanes);
            const __m128i bytes = std::is_signed_v<Out> ? _mm_packs_epi16(words, words) : _mm_packus_epi16(words, words);
            const int32_t four = _mm_cvtsi128_si32(bytes);
            std::memcpy(p, &four, sizeof four);
        }
    }
}

// Eight results at once, so the narrow classes pack two vectors' worth per store.
template <typename Out>
[[gnu::target("avx2")]] inline void store8(Out* p, __m256d low, __m256d high) {
    if constexpr (FLOATING<Out> || std::is_same_v<Out, uint32_t>) {
        store4(p, low);
        store4(p + 4, high);
    } else {
        const __m128i a = _mm256_cvttpd_epi32(halfAdded4<Out>(low));
        const __m128i b = _mm256_cvttpd_epi32(halfAdded4<Out>(high));
        auto* q = reinterpret_cast<__m128i*>(p);
        if constexpr (std::is_same_v<Out, int32_t>) {
            _mm_storeu_si128(q, a);
            _mm_storeu_si128(q + 1, b);
        } else if constexpr (sizeof(Out) == 2) {
            _mm_storeu_si128(q, std::is_signed_v<Out> ? _mm_packs_epi32(a, b) : _mm_packus_epi32(a, b));
        } else {
            const __m128i words = _mm_packs_epi32(a, b);
            _mm_storel_epi64(q, std::is_signed_v<Out> ? _mm_packs_epi16(words, words) : _mm_packus_epi16(words, words));
        }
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
        store8(out + i, _mm256_add_pd(sum(i), offset), _mm256_add_pd(sum(i + 4), offset));
    for (; i <= count - 4; i += 4) store4(out + i, _mm256_add_pd(sum(i), offset));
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

template <typename Out>
inline __m128d halfAdded2(__m128d v) {
    const __m128d half = _mm_set1_pd(0.5);
    if constexpr (std::is_signed_v<Out>) {
        v = _mm_and_pd(v, _mm_cmpord_pd(v, v));
        v = _mm_min_pd(_mm_max_pd(v, _mm_set1_pd(lowest<Out>())), _mm_set1_pd(highest<Out>()));
        return _mm_add_pd(v, _mm_or_pd(_mm_and_pd(v, _mm_set1_pd(-0.0)), half));
    } else {
        v = _mm_min_pd(_mm_max_pd(v, _mm_setzero_pd()), _mm_set1_pd(highest<Out>()));
        return _mm_add_pd(v, half);
    }
}

template <typename Out>
inline void store2(Out* p, __m128d v) {
    if constexpr (std::is_same_v<Out, double>) {
        _mm_storeu_pd(p, v);
    } else if constexpr (std::is_same_v<Out, float>) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_castps_si128(_mm_cvtpd_ps(v)));
    } else if constexpr (std::is_same_v<Out, uint32_t>) {
        // Beyond the signed 32-bit conversion SSE2 has: element by element.
        double lanes[2];
        _mm_storeu_pd(lanes, v);
        p[0] = convertTo<Out>(lanes[0]);
        p[1] = convertTo<Out>(lanes[1]);
    } else {
        const __m128i lanes = _mm_cvttpd_epi32(halfAdded2<Out>(v));
        p[0] = static_cast<Out>(_mm_cvtsi128_si32(lanes));
        p[1] = static_cast<Out>(_mm_cvtsi128_si32(_mm_srli_si128(lanes, 4)));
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
        for (int32_t j = 1; j < n; ++j) s = _mm256_add_pd(s, _mm256_mul_pd(load4(in[j] + i), _mm256_broadcast_sd(weights + j)));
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
    else
        eachFour<In, Out>(t, out, ManyImageSums<In, Out>{in, t.weights, t.imageCount, w0});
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
        store2(out + i, _mm_add_pd(s, offset));
    }
    sumPlain<In, Out>(t, out, i);
}

}  // namespace blendsumc
