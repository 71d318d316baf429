// Grayscale dilation and erosion by a structuring element with a height at each element:
// the height is added (dilation) or subtracted (erosion), and integer results are limited
// to the class range and rounded half up.
#pragma once

#include <immintrin.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "class_conversion.h"
#include "element_class.h"
#include "errors.h"
#include "host_buffer.h"
#include "host_interface.h"
#include "line_kernels.h"
#include "neighbor_lines.h"
#include "neighborhood.h"

// The heights at the mask's nonzero elements, in storage order: height i belongs to
// neighbour i. A block from qlCalloc that the caller releases with qlFree.
double* nonzero_heights(const qlArray* mask, const qlArray* heights, int32_t* count);

// The double running value stored into the class by the rule the modules share for grayscale
// morphology with heights: limited, then floor(v + 0.5), for integers; single rounded to
// nearest (a sum beyond its range becomes an infinity); double unchanged.
template <typename T>
T store_nonflat(double value) {
    return convertLimitedTo<T>(value);
}

// store_nonflat over a block.
template <typename T>
void storeNonflatBlock(const double* running, T* out, int32_t m) {
    for (int32_t l = 0; l < m; ++l) out[l] = store_nonflat<T>(running[l]);
}

// The same steps, four values at a time, for the classes whose values int32 holds: limit
// (max and min keep the value itself where it equals a limit), add a half, round down.
template <typename T>
[[gnu::target("avx2")]] void storeNonflatBlockAvx2(const double* running, T* out, int32_t m) {
    int32_t l = 0;
    if constexpr (std::is_integral_v<T> && sizeof(T) <= 4 && !std::is_same_v<T, uint32_t>) {
        const __m256d lowest = _mm256_set1_pd(static_cast<double>(std::numeric_limits<T>::lowest()));
        const __m256d highest = _mm256_set1_pd(static_cast<double>(std::numeric_limits<T>::max()));
        const __m256d half = _mm256_set1_pd(0.5);
        alignas(16) int32_t whole[4];
        for (; l + 4 <= m; l += 4) {
            __m256d v = _mm256_max_pd(_mm256_loadu_pd(running + l), lowest);
            v = _mm256_min_pd(v, highest);
            const __m128i rounded = _mm256_cvttpd_epi32(_mm256_floor_pd(_mm256_add_pd(v, half)));
            _mm_store_si128(reinterpret_cast<__m128i*>(whole), rounded);
            for (int k = 0; k < 4; ++k) out[l + k] = static_cast<T>(whole[k]);
        }
    }
    for (; l < m; ++l) out[l] = store_nonflat<T>(running[l]);
}

template <typename T, bool Dilate>
void nonflatRunBaseline(const T* in, T* out, int32_t n, const int32_t* offsets, const double* heights,
                        int32_t count, double start) {
    nonflatRunBody<T, Dilate>(in, out, n, offsets, heights, count, start, storeNonflatBlock<T>);
}

template <typename T, bool Dilate>
[[gnu::target("avx2")]] void nonflatRunAvx2(const T* in, T* out, int32_t n, const int32_t* offsets,
                                            const double* heights, int32_t count, double start) {
    nonflatRunBody<T, Dilate>(in, out, n, offsets, heights, count, start, storeNonflatBlockAvx2<T>);
}

template <typename T>
using NonflatRun = void (*)(const T*, T*, int32_t, const int32_t*, const double*, int32_t, double);

// The walker of a dilation holds the reflected offsets, so its neighbours of x are the x - o;
// a NaN sum never compares greater (less) and so contributes nothing. `lineHeights` has room
// for one height per neighbour: those of each line, in the line's order.
template <typename T, bool Dilate>
void nonflatByLines(const T* in, T* out, const NeighborWalker* walker, const double* heights, double* lineHeights) {
    const double start = Dilate ? static_cast<double>(dilationIdentity<T>()) : static_cast<double>(erosionIdentity<T>());
    const NonflatRun<T> interior =
        chooseKernel<NonflatRun<T>>(nonflatRunBaseline<T, Dilate>, nonflatRunAvx2<T, Dilate>);
    // Lines are independent: runs of them go to the threads, each run gathering its lines'
    // heights into a block of its own (the caller's for a single run).
    const parallel::Pieces split = linePieces(walker);
    const size_t perPiece = static_cast<size_t>(walker->numNeighbors) + 1;
    HostBuffer<double> pieceHeights;
    if (split.pieces > 1)
        pieceHeights = makeUninitialisedHostBuffer<double>(perPiece * static_cast<size_t>(split.pieces), OUT_OF_MEMORY_ID);
    forEachLinePiece(walker, split, [&](int64_t piece, NeighborLine* runLine, int32_t first, int32_t last) {
        double* gathered = split.pieces > 1 ? pieceHeights.get() + perPiece * static_cast<size_t>(piece) : lineHeights;
        int32_t heightsOfLine = -1;  // the line whose heights `gathered` holds
        auto gatherHeights = [&](const NeighborLine& line) {
            if (heightsOfLine == line.first) return;
            for (int32_t k = 0; k < line.count; ++k) gathered[k] = heights[line.which[k]];
            heightsOfLine = line.first;
        };
        forEachNeighborLineIn(
            walker, runLine, first, last,
            [&](const NeighborLine& line, int32_t x) {
                gatherHeights(line);
                const int32_t p = line.first + x;
                double value = start;
                for (int32_t k = 0; k < line.count; ++k) {
                    if (!lineNeighborInside(&line, k, x)) continue;
                    const double v = static_cast<double>(in[p + line.linearOffsets[k]]);
                    value = pickValue<Dilate>(Dilate ? v + gathered[k] : v - gathered[k], value);
                }
                out[p] = store_nonflat<T>(value);
            },
            [&](const NeighborLine& line, int32_t begin, int32_t count) {
                gatherHeights(line);
                const int32_t p = line.first + begin;
                interior(in + p, out + p, count, line.linearOffsets, gathered, line.count, start);
            });
    });
}

template <typename T>
void nonflat_dilate_core(const T* in, T* out, int32_t, NeighborWalker* walker, const double* heights,
                         double* lineHeights) {
    nonflatByLines<T, true>(in, out, walker, heights, lineHeights);
}

template <typename T>
void nonflat_erode_core(const T* in, T* out, int32_t, NeighborWalker* walker, const double* heights,
                        double* lineHeights) {
    nonflatByLines<T, false>(in, out, walker, heights, lineHeights);
}
