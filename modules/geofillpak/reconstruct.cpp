// Raster and anti-raster scans, then queue propagation of what the scans could not reach.
#include "reconstruct.h"

#include "host_interface.h"
#include "sequencepak.h"

namespace {

template <typename T>
void checkMarkerBelowMask(const T* I, const T* J, int32_t n) {
    for (int32_t p = 0; p < n; ++p)
        if (J[p] < I[p])
            pakErrMsgIdAndTxt("Images:geofill:markerGreaterThanMask", "%s",
                              "MARKER pixels must be <= MASK pixels.");
}

template <typename T>
T lowerOf(T v, T limit) {
    return v < limit ? v : limit;
}

// Largest of I[p] and the values of its neighbours under the walker.
template <typename T>
T largestAround(const T* I, int32_t p, NeighborWalker* w) {
    T v = I[p];
    int32_t q;
    walkerMoveTo(w, p);
    while (walkerNextNeighbor(w, &q))
        if (v < I[q]) v = I[q];
    return v;
}

// Whether some following neighbour of p can still be raised by p.
template <typename T>
bool canRaiseFollowing(const T* I, const T* J, int32_t p, NeighborWalker* following) {
    int32_t q;
    walkerMoveTo(following, p);
    while (walkerNextNeighbor(following, &q))
        if (I[q] < I[p] && I[q] < J[q]) return true;
    return false;
}

}  // namespace

template <typename T>
int64_t reconstruct(T* I, const T* J, int32_t n, NeighborWalker* all, NeighborWalker* preceding,
                    NeighborWalker* following) {
    checkMarkerBelowMask(I, J, n);
    PixelQueue queue;
    int64_t pushes = 0;

    for (int32_t p = 0; p < n; ++p) I[p] = lowerOf(largestAround(I, p, preceding), J[p]);

    for (int32_t p = n - 1; p >= 0; --p) {
        I[p] = lowerOf(largestAround(I, p, following), J[p]);
        if (canRaiseFollowing(I, J, p, following)) {
            queue.push(p);
            ++pushes;
        }
    }

    while (queue.length > 0) {
        const int32_t p = queue.pop();
        const T v = I[p];
        int32_t q;
        walkerMoveTo(all, p);
        while (walkerNextNeighbor(all, &q)) {
            if (I[q] < v && I[q] != J[q]) {
                I[q] = lowerOf(v, J[q]);
                queue.push(q);
                ++pushes;
            }
        }
    }
    return pushes;
}

template int64_t reconstruct<double>(double*, const double*, int32_t, NeighborWalker*, NeighborWalker*, NeighborWalker*);
template int64_t reconstruct<float>(float*, const float*, int32_t, NeighborWalker*, NeighborWalker*, NeighborWalker*);
template int64_t reconstruct<int8_t>(int8_t*, const int8_t*, int32_t, NeighborWalker*, NeighborWalker*, NeighborWalker*);
template int64_t reconstruct<uint8_t>(uint8_t*, const uint8_t*, int32_t, NeighborWalker*, NeighborWalker*, NeighborWalker*);
template int64_t reconstruct<int16_t>(int16_t*, const int16_t*, int32_t, NeighborWalker*, NeighborWalker*, NeighborWalker*);
template int64_t reconstruct<uint16_t>(uint16_t*, const uint16_t*, int32_t, NeighborWalker*, NeighborWalker*, NeighborWalker*);
template int64_t reconstruct<int32_t>(int32_t*, const int32_t*, int32_t, NeighborWalker*, NeighborWalker*, NeighborWalker*);
template int64_t reconstruct<uint32_t>(uint32_t*, const uint32_t*, int32_t, NeighborWalker*, NeighborWalker*, NeighborWalker*);
