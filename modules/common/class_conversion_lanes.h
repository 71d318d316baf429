// convertTo (class_conversion.h) for several doubles at once in vector registers: four or
// eight with AVX2, two with SSE2. Each lane takes the scalar rule's steps: NaN to 0 and the
// class range's limits for integers (clamping before rounding gives the same integer, since
// the range ends are whole), then the half of the value's sign added in double precision and
// the sum truncated; single rounds to nearest and overflows to an infinity; double as is.
#pragma once

#include <immintrin.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#include "class_conversion.h"

namespace class_conversion_lanes {

template <typename Out>
constexpr double lowest() {
    return static_cast<double>(std::numeric_limits<Out>::min());
}
template <typename Out>
constexpr double highest() {
    return static_cast<double>(std::numeric_limits<Out>::max());
}

// NaN to 0, clamped to the class range, plus a half of v's sign: ready to truncate.
template <typename Out>
[[gnu::target("avx2")]] inline __m256d halfAdded4(__m256d v) {
    const __m256d half = _mm256_set1_pd(0.5);
    if constexpr (std::is_signed_v<Out>) {
        v = _mm256_and_pd(v, _mm256_cmp_pd(v, v, _CMP_ORD_Q));
        v = _mm256_min_pd(_mm256_max_pd(v, _mm256_set1_pd(lowest<Out>())), _mm256_set1_pd(highest<Out>()));
        return _mm256_add_pd(v, _mm256_or_pd(_mm256_and_pd(v, _mm256_set1_pd(-0.0)), half));
    } else if constexpr (sizeof(Out) <= 2) {
        // Only the top needs its limit: the packing that follows saturates below to 0, and a NaN
        // or a value past the 32-bit integers converts to the lowest one, which packs to 0 too.
        // With the limit first, the minimum keeps a NaN.
        return _mm256_add_pd(_mm256_min_pd(_mm256_set1_pd(highest<Out>()), v), half);
    } else {
        // max returns its second operand for NaN, here 0.
        v = _mm256_min_pd(_mm256_max_pd(v, _mm256_setzero_pd()), _mm256_set1_pd(highest<Out>()));
        return _mm256_add_pd(v, half);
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

}  // namespace class_conversion_lanes

// p[0..3] = convertTo<Out>(v).
template <typename Out>
[[gnu::target("avx2")]] inline void storeConverted4(Out* p, __m256d v) {
    using namespace class_conversion_lanes;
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
            const __m128i packed =
                std::is_signed_v<Out> ? _mm_packs_epi32(lanes, lanes) : _mm_packus_epi32(lanes, lanes);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(p), packed);
        } else {
            const __m128i words = _mm_packs_epi32(lanes, lanes);
            const __m128i bytes =
                std::is_signed_v<Out> ? _mm_packs_epi16(words, words) : _mm_packus_epi16(words, words);
            const int32_t four = _mm_cvtsi128_si32(bytes);
            std::memcpy(p, &four, sizeof four);
        }
    }
}

// p[0..7] = convertTo<Out>(low, then high): the narrow classes pack both vectors per store.
template <typename Out>
[[gnu::target("avx2")]] inline void storeConverted8(Out* p, __m256d low, __m256d high) {
    using namespace class_conversion_lanes;
    if constexpr (std::is_floating_point_v<Out> || std::is_same_v<Out, uint32_t>) {
        storeConverted4(p, low);
        storeConverted4(p + 4, high);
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

// p[0..1] = convertTo<Out>(v) with the baseline's instructions.
template <typename Out>
inline void storeConverted2(Out* p, __m128d v) {
    using namespace class_conversion_lanes;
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
