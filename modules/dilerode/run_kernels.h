// The interior loops of the neighbourhood methods: a run of pixels along the first dimension
// whose neighbours all lie inside the image, read through fixed linear offsets with no bounds
// tests. The loops are plain so that the compiler vectorises them across the run; the kernel
// file morphology_kernels.cpp builds them for the baseline and for AVX2. Helpers that other
// files use too are always inlined, so no copy compiled for AVX2 serves a baseline caller.
#pragma once

#include <cstdint>
#include <cstring>

#include "neighborhood.h"

// The neighbour walk's rule: a candidate replaces the running value only when strictly larger
// (dilation) or smaller (erosion). Among equal values (0 and -0) the first in list order stays.
template <bool Dilate, typename T>
[[gnu::always_inline]] inline T pickValue(T candidate, T running) {
    if constexpr (Dilate) return candidate > running ? candidate : running;
    else return candidate < running ? candidate : running;
}

// A vector of Bytes / sizeof(T) elements; the compiler maps its operations to the widest
// registers of the function's target.
template <typename T, int Bytes>
struct VectorOf {
    typedef T type __attribute__((vector_size(Bytes)));
};

// Vectors go by reference: a function without AVX that took or returned one by value would
// have a calling convention of its own.
template <bool Dilate, typename V, typename T>
[[gnu::always_inline]] inline void pickFrom(const T* p, V& running) {
    V candidate;
    std::memcpy(&candidate, p, sizeof candidate);
    if constexpr (Dilate) running = candidate > running ? candidate : running;
    else running = candidate < running ? candidate : running;
}

template <bool Binary, typename V, typename T>
[[gnu::always_inline]] inline void storeTo(T* p, V& running) {
    if constexpr (Binary) running = running != 0 ? 1 - V{} : V{};
    std::memcpy(p, &running, sizeof running);
}

// Flat: out[l] = pick over k, in order, of in[l + offsets[k]], from `identity`; with Binary
// the result is then 1 where it is nonzero and 0 elsewhere. The running values of four vectors
// stay in registers while the neighbours go by, so each neighbour costs one offset and four
// vector loads and compares.
// With TAPS > 0 the number of neighbours is known when the loop is built (count == TAPS), so
// the neighbour loop unrolls.
template <typename T, bool Dilate, bool Binary, int Bytes, int TAPS>
[[gnu::always_inline]] inline void flatRunBody(const T* in, T* out, int32_t n, const int32_t* offsets,
                                               int32_t dynamicCount, T identity) {
    const int32_t count = TAPS > 0 ? TAPS : dynamicCount;
    using V = typename VectorOf<T, Bytes>::type;
    constexpr int32_t LANES = Bytes / sizeof(T);
    const V start = identity - V{};  // identity in every lane
    int32_t l = 0;
    for (; l + 4 * LANES <= n; l += 4 * LANES) {
        V r0 = start, r1 = start, r2 = start, r3 = start;
        for (int32_t k = 0; k < count; ++k) {
            const T* p = in + l + offsets[k];
            pickFrom<Dilate>(p, r0);
            pickFrom<Dilate>(p + LANES, r1);
            pickFrom<Dilate>(p + 2 * LANES, r2);
            pickFrom<Dilate>(p + 3 * LANES, r3);
        }
        storeTo<Binary>(out + l, r0);
        storeTo<Binary>(out + l + LANES, r1);
        storeTo<Binary>(out + l + 2 * LANES, r2);
        storeTo<Binary>(out + l + 3 * LANES, r3);
    }
    for (; l + LANES <= n; l += LANES) {
        V running = start;
        for (int32_t k = 0; k < count; ++k) pickFrom<Dilate>(in + l + offsets[k], running);
        storeTo<Binary>(out + l, running);
    }
    for (; l < n; ++l) {
        T running = identity;
        for (int32_t k = 0; k < count; ++k) running = pickValue<Dilate>(in[l + offsets[k]], running);
        out[l] = Binary ? running != 0 : running;
    }
}

// The common short runs (a side of three, a 3 x 3 mask) get loops of their own.
template <typename T, bool Dilate, bool Binary, int Bytes>
[[gnu::always_inline]] inline void flatRunAnyCount(const T* in, T* out, int32_t n, const int32_t* offsets,
                                                   int32_t count, T identity) {
    switch (count) {
        case 3: return flatRunBody<T, Dilate, Binary, Bytes, 3>(in, out, n, offsets, count, identity);
        case 9: return flatRunBody<T, Dilate, Binary, Bytes, 9>(in, out, n, offsets, count, identity);
        default: return flatRunBody<T, Dilate, Binary, Bytes, 0>(in, out, n, offsets, count, identity);
    }
}

// running[l] = pick of running[l] and source[l] +- h. Restrict-qualified parameters tell the
// vectoriser that the byte rows of the image do not overlap the running values.
template <typename T, bool Dilate>
[[gnu::always_inline]] inline void accumulateNonflat(const T* __restrict source, double* __restrict running, int32_t m,
                                                     double h) {
#pragma GCC ivdep
    for (int32_t l = 0; l < m; ++l) {
        const double v = static_cast<double>(source[l]);
        running[l] = pickValue<Dilate>(Dilate ? v + h : v - h, running[l]);
    }
}

// Nonflat: the running value is a double, s = in + height (dilation) or in - height
// (erosion); store(running, out, m) converts a block of running values to the class.
template <typename T, bool Dilate, typename Store>
[[gnu::always_inline]] inline void nonflatRunBody(const T* in, T* out, int32_t n, const int32_t* offsets,
                                                  const double* heights, int32_t count, double start, Store store) {
    constexpr int32_t BLOCK = 512;
    double running[BLOCK];
    for (int32_t first = 0; first < n; first += BLOCK) {
        const int32_t m = n - first < BLOCK ? n - first : BLOCK;
        for (int32_t l = 0; l < m; ++l) running[l] = start;
        for (int32_t k = 0; k < count; ++k)
            accumulateNonflat<T, Dilate>(in + first + offsets[k], running, m, heights[k]);
        store(running, out + first, m);
    }
}
