// Grayscale dilation and erosion by a structuring element with a height at each element:
// the height is added (dilation) or subtracted (erosion), and integer results are limited
// to the class range and rounded half up.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "element_class.h"
#include "host_interface.h"
#include "neighborhood.h"
#include "single_conversion.h"

// The heights at the mask's nonzero elements, in storage order: height i belongs to
// neighbour i. A block from qlCalloc that the caller releases with qlFree.
double* nonzero_heights(const qlArray* mask, const qlArray* heights, int32_t* count);

// The double running value stored into the class: limited and floor(v + 0.5) for integers,
// rounded to single for single, unchanged for double.
template <typename T>
T store_nonflat(double value) {
    if constexpr (std::is_same_v<T, float>) {
        return toSingle(value);  // a sum beyond the single range becomes an infinity
    } else if constexpr (std::is_floating_point_v<T>) {
        return value;
    } else {
        const auto lowest = static_cast<double>(std::numeric_limits<T>::lowest());
        const auto highest = static_cast<double>(std::numeric_limits<T>::max());
        if (value < lowest) value = lowest;
        if (value > highest) value = highest;
        return static_cast<T>(std::floor(value + 0.5));
    }
}

// The walker holds the reflected offsets, so its neighbours of x are the x - o; a NaN sum
// never compares greater and so contributes nothing.
template <typename T>
void nonflat_dilate_core(const T* in, T* out, int32_t numElements, NeighborWalker* walker, const double* heights) {
    const double start = dilationIdentity<T>();
    for (int32_t p = 0; p < numElements; ++p) {
        walkerMoveTo(walker, p);
        double value = start;
        int32_t q, i;
        while (walkerNextNeighbor(walker, &q, &i)) {
            const double s = static_cast<double>(in[q]) + heights[i];
            if (s > value) value = s;
        }
        out[p] = store_nonflat<T>(value);
    }
}

template <typename T>
void nonflat_erode_core(const T* in, T* out, int32_t numElements, NeighborWalker* walker, const double* heights) {
    const double start = erosionIdentity<T>();
    for (int32_t p = 0; p < numElements; ++p) {
        walkerMoveTo(walker, p);
        double value = start;
        int32_t q, i;
        while (walkerNextNeighbor(walker, &q, &i)) {
            const double s = static_cast<double>(in[q]) - heights[i];
            if (s < value) value = s;
        }
        out[p] = store_nonflat<T>(value);
    }
}
