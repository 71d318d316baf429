/*
 * Decides from a mask's shape and values whether box passes apply, and builds the neighbour walker
 * for a single side of such a box.
 */
#include "gray_flat_box.h"

#include <algorithm>

bool is_split_box(const qlArray* mask, size_t elementSize) {
    const int32_t numElements = qlGetNumberOfElements(mask);
    const double* values = qlGetPr(mask);
    for (int32_t i = 0; i < numElements; ++i)
        if (values[i] != 1) return false;
    int64_t sum = 0;
    int32_t longSides = 0;
    for (int32_t k = 0; k < qlGetNumberOfDimensions(mask); ++k) {
        const int32_t s = qlGetDimensions(mask)[k];
        sum += s;
        longSides += s > 1;
    }
    // A 3 x 3 mask has product 9 and sum 6: it is split for one- and two-byte elements (9 > 8) but
    // not for wider ones (9 < 24), which need for instance 8 x 8 (64 >= 64).
    return longSides > 1 && numElements > sum + 2 && (elementSize <= 2 || numElements >= 4 * sum);
}

WalkerPtr sideWalker(int32_t k, int32_t s, bool reflect, const qlArray* image) {
    const int32_t numDims = k + 1;
    HostBuffer<int32_t> offsets =
        makeHostBuffer<int32_t>(static_cast<size_t>(s) * static_cast<size_t>(numDims), OUT_OF_MEMORY_ID);
    for (int32_t j = 0; j < s; ++j) {
        const int32_t o = j - (s - 1) / 2;
        // Only coordinate k is written, so the others must start as zero. s = 4 gives -1, 0, 1, 2,
        // or 1, 0, -1, -2 when reflected.
        offsets[static_cast<size_t>(j) * numDims + k] = reflect ? -o : o;
    }
    const Neighborhood side{offsets.get(), s, numDims};
    return WalkerPtr(createWalker(&side, qlGetDimensions(image), qlGetNumberOfDimensions(image), 0));
}

bool is_box3(const qlArray* mask) {
    const int32_t* sides = qlGetDimensions(mask);
    for (int32_t k = 2; k < qlGetNumberOfDimensions(mask); ++k)
        if (sides[k] != 1) return false;
    if (qlGetNumberOfDimensions(mask) < 2 || sides[0] != 3 || sides[1] != 3) return false;
    const double* values = qlGetPr(mask);
    return std::all_of(values, values + 9, [](double v) { return v == 1; });
}
