// Flat grayscale dilation and erosion through the neighbour walker: the maximum or minimum
// of the in-image neighbours, the class's identity where there are none.
#pragma once

#include <cstdint>

#include "element_class.h"
#include "neighborhood.h"

// The walker holds the reflected offsets, so its neighbours of x are the x - o.
template <typename T>
void flat_dilate_core(const T* in, T* out, int32_t numElements, NeighborWalker* walker) {
    const T identity = dilationIdentity<T>();
    for (int32_t p = 0; p < numElements; ++p) {
        walkerMoveTo(walker, p);
        T value = identity;
        int32_t q;
        while (walkerNextNeighbor(walker, &q))
            if (in[q] > value) value = in[q];
        out[p] = value;
    }
}

template <typename T>
void flat_erode_core(const T* in, T* out, int32_t numElements, NeighborWalker* walker) {
    const T identity = erosionIdentity<T>();
    for (int32_t p = 0; p < numElements; ++p) {
        walkerMoveTo(walker, p);
        T value = identity;
        int32_t q;
        while (walkerNextNeighbor(walker, &q))
            if (in[q] < value) value = in[q];
        out[p] = value;
    }
}
