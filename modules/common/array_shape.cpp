/*
 * Dimension counts are compared before any size is read, so the loop never runs past the shorter
 * size list.
 */
#include "array_shape.h"

bool sameSize(const qlArray* a, const qlArray* b) {
    const int32_t numDims = qlGetNumberOfDimensions(a);
    if (numDims != qlGetNumberOfDimensions(b)) return false;
    const int32_t* dimsA = qlGetDimensions(a);
    const int32_t* dimsB = qlGetDimensions(b);
    for (int32_t k = 0; k < numDims; ++k)
        if (dimsA[k] != dimsB[k]) return false;
    return true;
}
