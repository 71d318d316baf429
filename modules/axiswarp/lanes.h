// Four locations at a time in AVX2 registers: the taps and weights of one dimension, the
// gathering of source values and the stores of results. Each step takes the operations of the
// general routine in the same order, so every lane holds the bits the general routine gives.
#pragma once

#include <immintrin.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "class_conversion_lanes.h"
#include "kernel.h"
#include "pad_method.h"

namespace axiswarp::lanes {

constexpr int32_t LANES = 4;

// The first tap of each lane (a whole number) and the weights of the taps.
template <int TAPS>
struct Taps {
    __m256d first;
    __m256d weight[TAPS];
};

[[gnu::target("avx2")]] inline __m256d absolute(__m256d v) { return _mm256_andnot_pd(_mm256_set1_pd(-0.0), v); }

[[gnu::target("avx2")]] inline __m256d truncated(__m256d v) {
    return _mm256_round_pd(v, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
}

// A kernel's constants, read once per call: stores of byte results may alias anything, so
// read through the Kernel they would be fetched again at every location.
struct KernelLanes {
    __m256d halfWidth, minusHalfWidth, scale, lastPosition, last, first, second;
    const double* samples;
    bool pair;  // two samples
};

[[gnu::target("avx2")]] inline KernelLanes kernelLanes(const Kernel& k) {
    return {_mm256_set1_pd(k.halfWidth),
            _mm256_set1_pd(-k.halfWidth),
            _mm256_set1_pd(k.scale),
            _mm256_set1_pd(k.numSamples - 1),
            _mm256_set1_pd(k.samples[static_cast<size_t>(k.numSamples - 1)]),
            _mm256_set1_pd(k.samples[0]),
            _mm256_set1_pd(k.samples[1]),
            k.samples.data(),
            k.numSamples == 2};
}

// kernelWeight of four distances.
[[gnu::target("avx2")]] inline __m256d kernelWeight(const KernelLanes& k, __m256d d) {
    const __m256d t = _mm256_mul_pd(absolute(d), k.scale);
    const __m256d between = _mm256_cmp_pd(t, k.lastPosition, _CMP_LT_OQ);
    // Lanes past the last sample take it; their t is zeroed so their index stays in range.
    const __m256d inner = _mm256_and_pd(t, between);
    __m256d f, below, above;
    if (k.pair) {  // then m is 0 wherever the lane is between, and t - m is t
        f = inner;
        below = k.first;
        above = k.second;
    } else {
        const __m128i m = _mm256_cvttpd_epi32(inner);
        f = _mm256_sub_pd(inner, _mm256_cvtepi32_pd(m));
        // Samples m and m + 1 of each lane in one load, then sorted into the two vectors.
        alignas(16) int32_t at[LANES];
        _mm_store_si128(reinterpret_cast<__m128i*>(at), m);
        const __m256d lanes02 = _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(k.samples + at[0])),
                                                     _mm_loadu_pd(k.samples + at[2]), 1);
        const __m256d lanes13 = _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(k.samples + at[1])),
                                                     _mm_loadu_pd(k.samples + at[3]), 1);
        below = _mm256_unpacklo_pd(lanes02, lanes13);
        above = _mm256_unpackhi_pd(lanes02, lanes13);
    }
    const __m256d w = _mm256_add_pd(_mm256_mul_pd(_mm256_sub_pd(_mm256_set1_pd(1), f), below), _mm256_mul_pd(f, above));
    return _mm256_blendv_pd(k.last, w, between);
}

// The kernel's taps for four coordinates.
template <int TAPS>
[[gnu::target("avx2")]] inline void kernelTaps(const KernelLanes& k, __m256d x, Taps<TAPS>& taps) {
    taps.first = _mm256_round_pd(_mm256_sub_pd(x, k.halfWidth), _MM_FROUND_TO_POS_INF | _MM_FROUND_NO_EXC);
    for (int j = 0; j < TAPS; ++j) {
        const __m256d d = _mm256_sub_pd(x, _mm256_add_pd(taps.first, _mm256_set1_pd(j)));
        const __m256d near =
            _mm256_and_pd(_mm256_cmp_pd(k.minusHalfWidth, d, _CMP_LT_OQ), _mm256_cmp_pd(d, k.halfWidth, _CMP_LE_OQ));
        taps.weight[j] = _mm256_and_pd(near, kernelWeight(k, d));
    }
}

// The triangle {1, [1 0]}: half-width 1, samples 1 and +0, so scale 1. Its taps' distances lie
// in (-1, 1], where the general weight (1 - t) * 1 + t * 0 is exactly 1 - |d|.
inline bool isTriangle(const Kernel& k) {
    return k.halfWidth == 1 && k.numSamples == 2 && k.samples[0] == 1 && k.samples[1] == 0 &&
           !std::signbit(k.samples[1]);
}

[[gnu::target("avx2")]] inline void triangleTaps(__m256d x, Taps<2>& taps) {
    const __m256d one = _mm256_set1_pd(1);
    taps.first = _mm256_round_pd(_mm256_sub_pd(x, one), _MM_FROUND_TO_POS_INF | _MM_FROUND_NO_EXC);
    taps.weight[0] = _mm256_sub_pd(one, absolute(_mm256_sub_pd(x, taps.first)));
    taps.weight[1] = _mm256_sub_pd(one, absolute(_mm256_sub_pd(x, _mm256_add_pd(taps.first, one))));
}

// Nearest neighbour (halves away from zero) for four coordinates.
[[gnu::target("avx2")]] inline void nearestTap(__m256d x, Taps<1>& taps) {
    const __m256d half = _mm256_set1_pd(0.5);
    taps.first = _mm256_blendv_pd(truncated(_mm256_sub_pd(x, half)), truncated(_mm256_add_pd(x, half)),
                                  _mm256_cmp_pd(x, _mm256_setzero_pd(), _CMP_GE_OQ));
    taps.weight[0] = _mm256_set1_pd(1);
}

// Lanes whose taps all lie within one reflection of a dimension of size n: from -n to 2n - 1.
template <int TAPS>
[[gnu::target("avx2")]] inline __m256d withinReach(const Taps<TAPS>& taps, double n) {
    return _mm256_and_pd(_mm256_cmp_pd(taps.first, _mm256_set1_pd(-n), _CMP_GE_OQ),
                         _mm256_cmp_pd(taps.first, _mm256_set1_pd(2 * n - TAPS), _CMP_LE_OQ));
}

// Lanes whose taps all lie in [0, n).
template <int TAPS>
[[gnu::target("avx2")]] inline __m256d withinArray(const Taps<TAPS>& taps, double n) {
    return _mm256_and_pd(_mm256_cmp_pd(taps.first, _mm256_setzero_pd(), _CMP_GE_OQ),
                         _mm256_cmp_pd(taps.first, _mm256_set1_pd(n - TAPS), _CMP_LE_OQ));
}

// |x| small enough to place, per lane (false for NaN).
[[gnu::target("avx2")]] inline __m256d placeable(__m256d x, double limit) {
    return _mm256_cmp_pd(absolute(x), _mm256_set1_pd(limit), _CMP_LT_OQ);
}

// padIndex for source indices b within reach of a dimension of size n >= 1; under "fill" the
// lanes beyond the array get index 0 and are marked in `useFill`.
[[gnu::target("avx2")]] inline __m128i padLanes(__m128i b, int32_t n, PadMethod method, __m128i& useFill) {
    const __m128i below = _mm_cmpgt_epi32(_mm_setzero_si128(), b);
    const __m128i beyond = _mm_cmpgt_epi32(b, _mm_set1_epi32(n - 1));
    switch (method) {
        case PAD_FILL: useFill = _mm_or_si128(below, beyond); return _mm_andnot_si128(useFill, b);
        case PAD_BOUND:
        case PAD_REPLICATE: return _mm_min_epi32(_mm_max_epi32(b, _mm_setzero_si128()), _mm_set1_epi32(n - 1));
        case PAD_CIRCULAR: {
            const __m128i size = _mm_set1_epi32(n);
            return _mm_sub_epi32(_mm_add_epi32(b, _mm_and_si128(below, size)), _mm_and_si128(beyond, size));
        }
        case PAD_SYMMETRIC: {
            const __m128i mirrored = _mm_blendv_epi8(b, _mm_sub_epi32(_mm_set1_epi32(-1), b), below);
            return _mm_blendv_epi8(mirrored, _mm_sub_epi32(_mm_set1_epi32(2 * n - 1), b), beyond);
        }
    }
    return b;
}

// lower <= x < upper in each lane (false for NaN).
[[gnu::target("avx2")]] inline __m256d inBand(__m256d x, double lower, double upper) {
    return _mm256_and_pd(_mm256_cmp_pd(_mm256_set1_pd(lower), x, _CMP_LE_OQ),
                         _mm256_cmp_pd(x, _mm256_set1_pd(upper), _CMP_LT_OQ));
}

// The elements of a at four offsets, as doubles.
template <typename T>
[[gnu::target("avx2")]] inline __m256d gather(const T* a, __m128i offsets) {
    if constexpr (std::is_same_v<T, double>) {
        // Four loads beat the gather instruction here.
        alignas(16) int32_t o[LANES];
        _mm_store_si128(reinterpret_cast<__m128i*>(o), offsets);
        const __m128d low = _mm_loadh_pd(_mm_load_sd(a + o[0]), a + o[1]);
        const __m128d high = _mm_loadh_pd(_mm_load_sd(a + o[2]), a + o[3]);
        return _mm256_insertf128_pd(_mm256_castpd128_pd256(low), high, 1);
    } else if constexpr (std::is_same_v<T, float>) {
        // The masked form with a zeroed source: the plain one leaves GCC warning about its
        // undefined first operand.
        const __m128 all = _mm_castsi128_ps(_mm_set1_epi32(-1));
        return _mm256_cvtps_pd(_mm_mask_i32gather_ps(_mm_setzero_ps(), a, offsets, all, 4));
    } else if constexpr (std::is_same_v<T, int32_t>) {
        return _mm256_cvtepi32_pd(_mm_mask_i32gather_epi32(_mm_setzero_si128(), a, offsets, _mm_set1_epi32(-1), 4));
    } else {
        // No gather reads single bytes or half-words without reading past them.
        alignas(16) int32_t o[LANES];
        _mm_store_si128(reinterpret_cast<__m128i*>(o), offsets);
        if constexpr (std::is_same_v<T, uint32_t>) return _mm256_set_pd(a[o[3]], a[o[2]], a[o[1]], a[o[0]]);
        else return _mm256_cvtepi32_pd(_mm_set_epi32(a[o[3]], a[o[2]], a[o[1]], a[o[0]]));
    }
}

// The taps k = 0 .. TAPS - 1 of a row that lies whole in A, at offsets + k, for four lanes:
// row[k] holds tap k of each lane. Doubles and bytes come in one load a lane and a transpose;
// other types through gathers.
template <typename T, int TAPS>
[[gnu::target("avx2")]] inline void gatherRow(const T* a, __m128i offsets, __m256d row[TAPS]) {
    alignas(16) int32_t o[LANES];
    _mm_store_si128(reinterpret_cast<__m128i*>(o), offsets);
    if constexpr (std::is_same_v<T, double> && TAPS == 2) {
        const __m256d lanes02 =
            _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(a + o[0])), _mm_loadu_pd(a + o[2]), 1);
        const __m256d lanes13 =
            _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(a + o[1])), _mm_loadu_pd(a + o[3]), 1);
        row[0] = _mm256_unpacklo_pd(lanes02, lanes13);
        row[1] = _mm256_unpackhi_pd(lanes02, lanes13);
    } else if constexpr (std::is_same_v<T, double> && TAPS == 4) {
        const __m256d r0 = _mm256_loadu_pd(a + o[0]), r1 = _mm256_loadu_pd(a + o[1]);
        const __m256d r2 = _mm256_loadu_pd(a + o[2]), r3 = _mm256_loadu_pd(a + o[3]);
        const __m256d t0 = _mm256_unpacklo_pd(r0, r1), t1 = _mm256_unpackhi_pd(r0, r1);
        const __m256d t2 = _mm256_unpacklo_pd(r2, r3), t3 = _mm256_unpackhi_pd(r2, r3);
        row[0] = _mm256_permute2f128_pd(t0, t2, 0x20);
        row[1] = _mm256_permute2f128_pd(t1, t3, 0x20);
        row[2] = _mm256_permute2f128_pd(t0, t2, 0x31);
        row[3] = _mm256_permute2f128_pd(t1, t3, 0x31);
    } else if constexpr (std::is_same_v<T, uint8_t> && (TAPS == 2 || TAPS == 4)) {
        using Word = std::conditional_t<TAPS == 2, uint16_t, uint32_t>;
        Word w[LANES];
        for (int32_t i = 0; i < LANES; ++i) std::memcpy(&w[i], a + o[i], sizeof(Word));
        const __m128i bytes = _mm_set_epi32(static_cast<int32_t>(w[3]), static_cast<int32_t>(w[2]),
                                            static_cast<int32_t>(w[1]), static_cast<int32_t>(w[0]));
        for (int k = 0; k < TAPS; ++k)
            row[k] = _mm256_cvtepi32_pd(_mm_and_si128(_mm_srli_epi32(bytes, 8 * k), _mm_set1_epi32(0xFF)));
    } else {
        for (int k = 0; k < TAPS; ++k) row[k] = gather(a, _mm_add_epi32(offsets, _mm_set1_epi32(k)));
    }
}

// The two taps of two rows of bytes for four lanes, the rows at offsets and offsets + rowStride,
// all whole in A: rows[k1][k0] holds tap k0 of row k1 of each lane. The eight byte pairs go into
// one register and are sorted there, cheaper than putting each together from its bytes.
[[gnu::target("avx2")]] inline void gatherBytePairRows(const uint8_t* a, const int32_t* o, int32_t rowStride,
                                                       __m256d rows[2][2]) {
    auto pair = [a](int32_t at) {
        uint16_t w;
        std::memcpy(&w, a + at, sizeof w);
        return static_cast<int>(w);
    };
    __m128i x = _mm_cvtsi32_si128(pair(o[0]));
    x = _mm_insert_epi16(x, pair(o[1]), 1);
    x = _mm_insert_epi16(x, pair(o[2]), 2);
    x = _mm_insert_epi16(x, pair(o[3]), 3);
    x = _mm_insert_epi16(x, pair(o[0] + rowStride), 4);
    x = _mm_insert_epi16(x, pair(o[1] + rowStride), 5);
    x = _mm_insert_epi16(x, pair(o[2] + rowStride), 6);
    x = _mm_insert_epi16(x, pair(o[3] + rowStride), 7);
    const __m128i sorted = _mm_shuffle_epi8(x, _mm_setr_epi8(0, 2, 4, 6, 1, 3, 5, 7, 8, 10, 12, 14, 9, 11, 13, 15));
    rows[0][0] = _mm256_cvtepi32_pd(_mm_cvtepu8_epi32(sorted));
    rows[0][1] = _mm256_cvtepi32_pd(_mm_cvtepu8_epi32(_mm_srli_si128(sorted, 4)));
    rows[1][0] = _mm256_cvtepi32_pd(_mm_cvtepu8_epi32(_mm_srli_si128(sorted, 8)));
    rows[1][1] = _mm256_cvtepi32_pd(_mm_cvtepu8_epi32(_mm_srli_si128(sorted, 12)));
}

}  // namespace axiswarp::lanes
