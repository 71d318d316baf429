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
#include "host_buffer.h"
#include "line_strips.h"
#include "work_memory.h"

// True when every element of the mask is 1 and one pass per side is cheaper than the whole
// box: more than one side longer than 1, and a product of the sides above their sum. The
// passes go through an image-sized buffer between them, which for elements of more than two
// bytes pays only with a product well above the sum.
bool is_split_box(const qlArray* mask, size_t elementSize);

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
    HostBuffer<T> between;
    if (passes > 1) between = makeUninitialisedHostBuffer<T>(static_cast<size_t>(numElements));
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
