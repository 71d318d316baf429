/*
 * Compacts the neighbourhood's offset list in place: each offset that passes the test in every
 * dimension is copied down to the next free slot, and the neighbour count then shrinks to the
 * number kept.
 */
#include "reachable_offsets.h"

#include <cstring>

namespace {

bool reachable(const int32_t* offset, int32_t numDims, const int32_t* imageDims, int32_t imageNumDims) {
    for (int32_t k = 0; k < numDims; ++k) {
        const int64_t size = k < imageNumDims ? imageDims[k] : 1;
        // Widened before the negation, because the most negative int32 has no positive counterpart
        // in 32 bits.
        const int64_t reach = offset[k] < 0 ? -int64_t{offset[k]} : int64_t{offset[k]};
        // With size 5, an offset of 4 still joins the first and last pixels; 5 joins none.
        if (reach >= size) return false;
    }
    return true;
}

}  // namespace

void keepReachableOffsets(Neighborhood* nh, const int32_t* imageDims, int32_t imageNumDims) {
    const int32_t d = nh->numDims;
    int32_t kept = 0;
    for (int32_t i = 0; i < nh->numNeighbors; ++i) {
        const int32_t* offset = nh->offsets + int64_t{i} * d;
        if (!reachable(offset, d, imageDims, imageNumDims)) continue;
        if (kept != i) std::memmove(nh->offsets + int64_t{kept} * d, offset, sizeof(int32_t) * static_cast<size_t>(d));
        ++kept;
    }
    nh->numNeighbors = kept;
}
