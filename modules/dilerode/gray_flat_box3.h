// The 3 x 3 box over the first two dimensions of an integer image in one pass. Each vector of
// a result column is first the maximum (minimum) of the three source columns at the same
// rows, read at aligned places; the rows above and below then come from the vectors on either
// side by shuffles in registers. Every result element is written once and nothing goes
// through a buffer. The maximum of integers does not depend on the order the neighbours come
// in, so the result is the walk's; a missing side column is stood in for by the column itself,
// which changes no maximum, and the rows beyond the ends count as the identity.
#pragma once

#include <emmintrin.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "identities.h"
#include "run_kernels.h"

// The lanes of a vector one row further down (next: the vector that follows) or up
// (previous: the vector before). Sixteen bytes use the baseline's byte shifts; wider ones a
// shuffle, which the AVX2 build makes a lane swap and a byte align.
template <typename V, std::size_t... I>
[[gnu::always_inline]] inline void shuffleDown(const V& current, const V& next, V& to, std::index_sequence<I...>) {
    to = __builtin_shufflevector(current, next, (I + 1)...);
}

template <typename V, std::size_t... I>
[[gnu::always_inline]] inline void shuffleUp(const V& previous, const V& current, V& to, std::index_sequence<I...>) {
    to = __builtin_shufflevector(previous, current, (I + sizeof...(I) - 1)...);
}

template <typename T, typename V>
[[gnu::always_inline]] inline void rowsBelow(const V& current, const V& next, V& to) {
    if constexpr (sizeof(V) == 16) {
        const auto c = reinterpret_cast<const __m128i&>(current);
        const auto n = reinterpret_cast<const __m128i&>(next);
        const __m128i shifted = _mm_or_si128(_mm_srli_si128(c, sizeof(T)), _mm_slli_si128(n, 16 - sizeof(T)));
        std::memcpy(&to, &shifted, sizeof to);
    } else {
        shuffleDown(current, next, to, std::make_index_sequence<sizeof(V) / sizeof(T)>());
    }
}

template <typename T, typename V>
[[gnu::always_inline]] inline void rowsAbove(const V& previous, const V& current, V& to) {
    if constexpr (sizeof(V) == 16) {
        const auto p = reinterpret_cast<const __m128i&>(previous);
        const auto c = reinterpret_cast<const __m128i&>(current);
        const __m128i shifted = _mm_or_si128(_mm_slli_si128(c, sizeof(T)), _mm_srli_si128(p, 16 - sizeof(T)));
        std::memcpy(&to, &shifted, sizeof to);
    } else {
        shuffleUp(previous, current, to, std::make_index_sequence<sizeof(V) / sizeof(T)>());
    }
}

template <bool Dilate, typename V>
[[gnu::always_inline]] inline void pickVector(const V& candidate, V& running) {
    if constexpr (Dilate) running = candidate > running ? candidate : running;
    else running = candidate < running ? candidate : running;
}

// The three source columns of one result column.
template <typename T>
struct ColumnTriple {
    const T* left;
    const T* middle;
    const T* right;
};

// to = the pick of the three columns at rows r .. r + lanes - 1.
template <bool Dilate, typename V, typename T>
[[gnu::always_inline]] inline void acrossAt(const ColumnTriple<T>& columns, int64_t r, V& to) {
    std::memcpy(&to, columns.middle + r, sizeof to);
    pickFrom<Dilate>(columns.left + r, to);
    pickFrom<Dilate>(columns.right + r, to);
}

// The same for the last m < lanes rows from r; the lanes beyond them hold the identity.
template <bool Dilate, typename V, typename T>
[[gnu::always_inline]] inline void acrossTail(const ColumnTriple<T>& columns, int64_t r, int64_t m, T identity, V& to) {
    constexpr int32_t LANES = sizeof(V) / sizeof(T);
    T lanes[LANES];
    for (int32_t l = 0; l < LANES; ++l) lanes[l] = identity;
    for (int64_t l = 0; l < m; ++l)
        lanes[l] =
            pickValue<Dilate>(columns.right[r + l], pickValue<Dilate>(columns.left[r + l], columns.middle[r + l]));
    std::memcpy(&to, lanes, sizeof to);
}

// to[0 .. lanes) = the pick of current and the rows one up and one down of it.
template <typename T, bool Dilate, bool Binary, typename V>
[[gnu::always_inline]] inline void emitRows(const V& previous, const V& current, const V& next, T* to) {
    V result = current, shifted;
    rowsBelow<T>(current, next, shifted);
    pickVector<Dilate>(shifted, result);
    rowsAbove<T>(previous, current, shifted);
    pickVector<Dilate>(shifted, result);
    storeTo<Binary>(to, result);
}

// One result column of n0 rows from its three source columns.
template <typename T, bool Dilate, bool Binary, int Bytes>
[[gnu::always_inline]] inline void box3Column(const ColumnTriple<T>& columns, T* out, int64_t n0, T identity) {
    using V = typename VectorOf<T, Bytes>::type;
    constexpr int32_t LANES = Bytes / sizeof(T);
    const int64_t full = n0 / LANES * LANES;
    const V none = identity - V{};
    V previous = none, current, next;
    if (full > 0) acrossAt<Dilate>(columns, 0, current);
    else acrossTail<Dilate>(columns, 0, n0, identity, current);
    for (int64_t r = 0; r < full; r += LANES) {
        if (r + LANES < full) acrossAt<Dilate>(columns, r + LANES, next);
        else if (full < n0) acrossTail<Dilate>(columns, full, n0 - full, identity, next);
        else next = none;
        emitRows<T, Dilate, Binary>(previous, current, next, out + r);
        previous = current;
        current = next;
    }
    if (full == n0) return;
    T tail[LANES];
    emitRows<T, Dilate, Binary>(previous, current, none, tail);
    std::memcpy(out + full, tail, static_cast<size_t>(n0 - full) * sizeof(T));
}

// Result columns first ... last - 1 of planes of n0 x n1 elements, planes one after the other
// (column c of plane p is column p * n1 + c). Each column reads only the input, so any split
// of the columns gives the same result.
template <typename T, bool Dilate, bool Binary, int Bytes>
[[gnu::always_inline]] inline void box3Body(const T* in, T* out, int64_t n0, int64_t n1, int64_t first, int64_t last) {
    const T identity = Dilate ? dilationIdentity<T>() : erosionIdentity<T>();
    for (int64_t g = first; g < last; ++g) {
        const int64_t c = g % n1;
        const T* from = in + (g - c) * n0;
        const ColumnTriple<T> columns{from + (c > 0 ? c - 1 : 0) * n0, from + c * n0,
                                      from + (c + 1 < n1 ? c + 1 : n1 - 1) * n0};
        box3Column<T, Dilate, Binary, Bytes>(columns, out + g * n0, n0, identity);
    }
}
