// Flat grayscale dilation and erosion by any neighbourhood: the maximum or minimum of the
// in-image neighbours, the class's identity where there are none.
#pragma once

#include <cstdint>

#include "identities.h"
#include "morphology_kernels.h"
#include "neighbor_lines.h"
#include "neighborhood.h"
#include "run_kernels.h"

// One pixel at a line's end, testing each neighbour as the walker does.
template <typename T, bool Dilate>
T flatEndPixel(const T* in, const NeighborLine& line, int32_t x, T identity) {
    const int32_t p = line.first + x;
    T value = identity;
    for (int32_t k = 0; k < line.count; ++k)
        if (lineNeighborInside(&line, k, x)) value = pickValue<Dilate>(in[p + line.linearOffsets[k]], value);
    return value;
}

// The walker's neighbours of x, in its order, give out[x]; for a dilation it holds the
// reflected offsets, so they are the x - o. Binary takes bytes as 0 and nonzero and gives 0/1.
template <typename T, bool Dilate, bool Binary = false>
void flatByLines(const T* in, T* out, const NeighborWalker* walker) {
    const T identity = Dilate ? dilationIdentity<T>() : erosionIdentity<T>();
    const FlatRun<T> interior = flatRunKernel<T, Dilate, Binary>();
    // Lines are independent: runs of them go to the threads.
    forEachLinePiece(walker, linePieces(walker), [&](int64_t, NeighborLine* line, int32_t first, int32_t last) {
        forEachNeighborLineIn(
            walker, line, first, last,
            [&](const NeighborLine& l, int32_t x) {
                const T value = flatEndPixel<T, Dilate>(in, l, x, identity);
                out[l.first + x] = Binary ? value != 0 : value;
            },
            [&](const NeighborLine& l, int32_t begin, int32_t count) {
                const int32_t p = l.first + begin;
                interior(in + p, out + p, count, l.linearOffsets, l.count, identity);
            });
    });
}

template <typename T>
void flat_dilate_core(const T* in, T* out, int32_t, NeighborWalker* walker) {
    flatByLines<T, true>(in, out, walker);
}

template <typename T>
void flat_erode_core(const T* in, T* out, int32_t, NeighborWalker* walker) {
    flatByLines<T, false>(in, out, walker);
}
