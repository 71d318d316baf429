// Grayscale dilation and erosion by a structuring element with a height at each element:
// the height is added (dilation) or subtracted (erosion), and integer results are limited
// to the class range and rounded half up.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "class_conversion.h"
#include "errors.h"
#include "host_buffer.h"
#include "host_interface.h"
#include "identities.h"
#include "morphology_kernels.h"
#include "neighbor_lines.h"
#include "neighborhood.h"
#include "run_kernels.h"

// The heights at the mask's nonzero elements, in storage order: height i belongs to
// neighbour i. A block from qlCalloc that the caller releases with qlFree.
double* nonzero_heights(const qlArray* mask, const qlArray* heights, int32_t* count);

// The double running value stored into the class by the rule the modules share for grayscale
// morphology with heights: limited, then floor(v + 0.5), for integers; single rounded to
// nearest (a sum beyond its range becomes an infinity); double unchanged.
template <typename T>
[[gnu::always_inline]] inline T store_nonflat(double value) {
    return convertLimitedTo<T>(value);
}

// The walker of a dilation holds the reflected offsets, so its neighbours of x are the x - o;
// a NaN sum never compares greater (less) and so contributes nothing. `lineHeights` has room
// for one height per neighbour: those of each line, in the line's order.
template <typename T, bool Dilate>
void nonflatByLines(const T* in, T* out, const NeighborWalker* walker, const double* heights, double* lineHeights) {
    const double start =
        Dilate ? static_cast<double>(dilationIdentity<T>()) : static_cast<double>(erosionIdentity<T>());
    const NonflatRun<T> interior = nonflatRunKernel<T, Dilate>();
    // Lines are independent: runs of them go to the threads, each run gathering its lines'
    // heights into a block of its own (the caller's for a single run).
    const parallel::Pieces split = linePieces(walker);
    const size_t perPiece = static_cast<size_t>(walker->numNeighbors) + 1;
    HostBuffer<double> pieceHeights;
    if (split.pieces > 1)
        pieceHeights =
            makeUninitialisedHostBuffer<double>(perPiece * static_cast<size_t>(split.pieces), OUT_OF_MEMORY_ID);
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
