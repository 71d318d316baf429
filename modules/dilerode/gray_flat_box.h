// A flat mask that is a full box (every element 1) as one pass per side: the maximum (minimum)
// over the box is the maximum over its first side of the maxima over the second, and so on.
// The passes run from the first dimension up, each in the mask's order, so that among equal
// values (0 and -0) the same one wins as in the walk of the whole box, which visits the box in
// column-major order; integer passes of four or more use the line path's block scans.
#pragma once

#include <algorithm>
#include <cstdint>
#include <type_traits>

#include "dilate_erode_gray_flat.h"
#include "errors.h"
#include "gray_flat_box3.h"
#include "gray_flat_line_strips.h"
#include "host_buffer.h"
#include "morphology_kernels.h"
#include "neighbor_owners.h"
#include "parallel_for.h"

// Result columns of n0 rows a run of a parallel loop takes at least (some 2^16 elements).
inline int64_t columnGrain(int64_t n0) { return (int64_t{1} << 16) / (n0 + 1) + 1; }

// True when every element of the mask is 1 and one pass per side is cheaper than the whole
// box: more than one side longer than 1, and a product of the sides above their sum. The
// passes go through an image-sized buffer between them, which for elements of more than two
// bytes pays only with a product well above the sum.
bool is_split_box(const qlArray* mask, size_t elementSize);

// True when the mask is a 3 x 3 box of ones (any further sides 1).
bool is_box3(const qlArray* mask);

// The run of a mask side of s elements along dimension k as a walker over the image: offsets
// j - floor((s - 1) / 2) in mask order, negated for a dilation.
WalkerPtr sideWalker(int32_t k, int32_t s, bool reflect, const qlArray* image);

// One side's pass; with Binary the pass also turns its results into 0 and 1.
template <typename T, bool Dilate, bool Binary>
void boxPass(const T* from, T* to, int32_t k, int32_t s, const qlArray* image) {
    if (std::is_integral_v<T> && s >= 4) {
        lineFilterData<T, Dilate>(from, to, qlGetNumberOfDimensions(image), qlGetDimensions(image), k, s, (s - 1) / 2);
        if constexpr (Binary)
            for (int32_t i = 0; i < qlGetNumberOfElements(image); ++i) to[i] = to[i] != 0;
        return;
    }
    WalkerPtr walker = sideWalker(k, s, Dilate, image);
    flatByLines<T, Dilate, Binary>(from, to, walker.get());
}

// The run of a side of s elements: offsets j - floor((s - 1) / 2) in mask order, negated for
// a dilation, each times `stride`.
inline void sideOffsets(int32_t s, bool reflect, int64_t stride, int64_t* offsets) {
    for (int32_t j = 0; j < s; ++j) offsets[j] = (reflect ? (s - 1) / 2 - j : j - (s - 1) / 2) * stride;
}

// Two short sides along the first two dimensions, fused: the pass along the first dimension
// of each column goes into a ring of as many columns as the second side is long, and each
// result column picks from the ring, so no image-sized buffer is written and read between
// the two passes. Values come out as from the two passes one after the other.
template <typename T, bool Dilate, bool Binary>
void fusedFirstTwoSides(const T* in, T* out, int32_t s0, int32_t s1, const qlArray* image) {
    const int32_t n0 = qlGetDimensions(image)[0];
    const int32_t n1 = qlGetDimensions(image)[1];
    const int64_t planes = int64_t{qlGetNumberOfElements(image)} / (int64_t{n0} * n1);
    const T identity = Dilate ? dilationIdentity<T>() : erosionIdentity<T>();
    int64_t rows[5], columns[5];  // short sides only
    sideOffsets(s0, Dilate, 1, rows);
    sideOffsets(s1, Dilate, 1, columns);
    int32_t rowOffsets[5];
    int64_t lowest = 0, highest = 0;
    for (int32_t j = 0; j < s0; ++j) {
        rowOffsets[j] = static_cast<int32_t>(rows[j]);
        lowest = std::min(lowest, rows[j]);
        highest = std::max(highest, rows[j]);
    }
    // Rows whose whole run lies inside take the run without tests.
    const int32_t begin = static_cast<int32_t>(std::min<int64_t>(-lowest, n0));
    const int32_t end = static_cast<int32_t>(std::max<int64_t>(begin, n0 - highest));
    int64_t columnLow = 0, columnHigh = 0;
    for (int32_t j = 0; j < s1; ++j) {
        columnLow = std::min(columnLow, columns[j]);
        columnHigh = std::max(columnHigh, columns[j]);
    }
    const int32_t slots = s1;  // the columns c + columnLow .. c + columnHigh
    // Runs of result columns go to the threads, each with a ring of its own; a run starts its
    // ring afresh, so it passes the few columns before its first again.
    const parallel::Pieces split = parallel::splitIntoPieces(planes * n1, columnGrain(n0));
    const size_t ringSize = static_cast<size_t>(slots) * static_cast<size_t>(n0);
    HostBuffer<T> rings =
        makeUninitialisedHostBuffer<T>(ringSize * static_cast<size_t>(split.pieces), OUT_OF_MEMORY_ID);
    const FlatRun<T> rowPass = flatRunKernel<T, Dilate>();
    const FlatRun<T> columnPass = flatRunKernel<T, Dilate, Binary>();
    auto passDown = [&](const T* column, T* to) {
        for (int32_t x = 0; x < n0; ++x) {
            if (x == begin && end > begin) {
                rowPass(column + begin, to + begin, end - begin, rowOffsets, s0, identity);
                x = end - 1;
                continue;
            }
            T value = identity;
            for (int32_t j = 0; j < s0; ++j) {
                const int64_t q = x + rows[j];
                if (q >= 0 && q < n0) value = pickValue<Dilate>(column[q], value);
            }
            to[x] = value;
        }
    };
    parallel::forEachPiece(split, [&](int64_t piece) {
        T* ring = rings.get() + ringSize * static_cast<size_t>(piece);
        int32_t picks[5];
        int64_t passed = -1;  // columns below this in the current plane went down the ring
        for (int64_t g = split.begin(piece); g < split.end(piece); ++g) {
            const int64_t c = g % n1;
            const T* from = in + (g - c) * n0;
            if (passed < 0 || c == 0) passed = std::max<int64_t>(c + columnLow, 0);
            for (; passed <= std::min<int64_t>(c + columnHigh, n1 - 1); ++passed)
                passDown(from + passed * n0, ring + (passed % slots) * n0);
            int32_t count = 0;
            for (int32_t j = 0; j < s1; ++j) {
                const int64_t source = c + columns[j];
                if (source >= 0 && source < n1) picks[count++] = static_cast<int32_t>((source % slots) * n0);
            }
            columnPass(ring, out + g * n0, n0, picks, count, identity);
        }
    });
}

// out = the flat dilation (erosion) of in by the box `mask`; Binary gives 1 for nonzero.
template <typename T, bool Dilate, bool Binary = false>
void boxByPasses(const T* in, T* out, const qlArray* mask, const qlArray* image) {
    const int32_t numElements = qlGetNumberOfElements(image);
    const int32_t imageDims = qlGetNumberOfDimensions(image);
    const int32_t* sides = qlGetDimensions(mask);
    // Only a side longer than 1 along an image dimension longer than 1 moves anything.
    auto moves = [&](int32_t k) { return sides[k] > 1 && k < imageDims && qlGetDimensions(image)[k] > 1; };
    int32_t passes = 0;
    for (int32_t k = 0; k < qlGetNumberOfDimensions(mask); ++k) passes += moves(k);
    // The ring's offsets are 32-bit: its columns must fit the index range.
    const bool ringFits = int64_t{sides[1]} * qlGetDimensions(image)[0] <= INT32_MAX;
    const int64_t n0 = imageDims > 0 ? qlGetDimensions(image)[0] : 1;
    const int64_t n1 = imageDims > 1 ? qlGetDimensions(image)[1] : 1;
    // Integer maxima do not depend on the order of the neighbours: a 3 x 3 goes in one pass.
    if (std::is_integral_v<T> && passes == 2 && moves(0) && moves(1) && sides[0] == 3 && sides[1] == 3) {
        const Box3<T> kernel = box3Kernel<T, Dilate, Binary>();
        parallel::parallelFor(numElements / n0, columnGrain(n0),
                              [&](int64_t first, int64_t last) { kernel(in, out, n0, n1, first, last); });
        return;
    }
    if (passes == 2 && moves(0) && moves(1) && sides[0] <= 5 && sides[1] <= 5 && ringFits) {
        fusedFirstTwoSides<T, Dilate, Binary>(in, out, sides[0], sides[1], image);
        return;
    }
    HostBuffer<T> between;
    if (passes > 1) between = makeUninitialisedHostBuffer<T>(static_cast<size_t>(numElements), OUT_OF_MEMORY_ID);
    const T* from = in;
    int32_t done = 0;
    for (int32_t k = 0; k < qlGetNumberOfDimensions(mask); ++k) {
        if (!moves(k)) continue;
        ++done;
        if (done == passes) {
            boxPass<T, Dilate, Binary>(from, out, k, sides[k], image);
            return;
        }
        T* to = (passes - done) % 2 == 0 ? out : between.get();  // so that the last pass writes the result
        boxPass<T, Dilate, false>(from, to, k, sides[k], image);
        from = to;
    }
    std::copy(in, in + numElements, out);  // no side moves anything
    if constexpr (Binary)
        for (int32_t i = 0; i < numElements; ++i) out[i] = out[i] != 0;
}
