// Raster and anti-raster scans, then queue propagation of what the scans could not reach.
// The scans walk the image line by line: interior runs take their neighbours at fixed linear
// offsets, the pixels at a line's ends test each neighbour's first component; the queue takes
// fixed offsets for interior pixels and the walker elsewhere. Both visit the same neighbours in the same order, so the result and
// the queue's contents are the same as with the walker alone.
#include "reconstruct.h"

#include <cstring>
#include <type_traits>

#include "fixed_neighbors.h"
#include "module_error.h"
#include "scan_kernels.h"
#include "sequencepak.h"

namespace {

// Blocks without an early exit, so the comparisons vectorise.
template <typename T>
void checkMarkerBelowMask(const T* I, const T* J, int32_t n) {
    constexpr int32_t BLOCK = 4096;
    for (int32_t start = 0; start < n; start += BLOCK) {
        const int32_t stop = n - start < BLOCK ? n : start + BLOCK;
        if (anyAbove(I + start, J + start, static_cast<size_t>(stop - start))) raiseError("Images:geofill:markerGreaterThanMask", "MARKER pixels must be <= MASK pixels.");
    }
}

template <typename T>
T lowerOf(T v, T limit) {
    return v < limit ? v : limit;
}

// The neighbours of one pixel, through the walker (anywhere) or at fixed offsets (interior).
struct WalkedNeighbors {
    NeighborWalker* walker;
    template <typename Visit>
    bool anyOf(int32_t p, Visit&& visit) const {
        int32_t q;
        walkerMoveTo(walker, p);
        while (walkerNextNeighbor(walker, &q))
            if (visit(q)) return true;
        return false;
    }
};

struct OffsetNeighbors {
    const int32_t* offsets;
    int32_t count;
    template <typename Visit>
    bool anyOf(int32_t p, Visit&& visit) const {
        for (int32_t k = 0; k < count; ++k)
            if (visit(p + offsets[k])) return true;
        return false;
    }
};

// The neighbours of pixel x of a line outside its interior run: those of the line's list whose
// first component stays inside the line.
struct LineEndNeighbors {
    const NeighborLine& line;
    int32_t x;
    template <typename Visit>
    bool anyOf(int32_t p, Visit&& visit) const {
        for (int32_t k = 0; k < line.count; ++k)
            if (lineNeighborInside(&line, k, x) && visit(p + line.linearOffsets[k])) return true;
        return false;
    }
};

// Largest of I[p] and the values of its neighbours.
template <typename T, typename Neighbors>
T largestAround(const T* I, int32_t p, const Neighbors& neighbors) {
    T v = I[p];
    neighbors.anyOf(p, [&](int32_t q) {
        if (v < I[q]) v = I[q];
        return false;
    });
    return v;
}

template <typename T, typename Neighbors>
void rasterStep(T* I, const T* J, int32_t p, const Neighbors& preceding) {
    I[p] = lowerOf(largestAround(I, p, preceding), J[p]);
}

// Settles p from its following neighbours and queues it when it can still raise one of them.
template <typename T, typename Neighbors>
void antiRasterStep(T* I, const T* J, int32_t p, const Neighbors& following, PixelQueue& queue) {
    I[p] = lowerOf(largestAround(I, p, following), J[p]);
    const T v = I[p];
    if (following.anyOf(p, [&](int32_t q) { return I[q] < v && I[q] < J[q]; })) queue.push(p);
}

template <typename T, typename Neighbors>
void propagateFrom(T* I, const T* J, int32_t p, const Neighbors& all, PixelQueue& queue) {
    const T v = I[p];
    all.anyOf(p, [&](int32_t q) {
        if (I[q] < v && I[q] != J[q]) {
            I[q] = lowerOf(v, J[q]);
            queue.push(q);
        }
        return false;
    });
}

// Integer maxima do not depend on the order they are taken in, so an interior run takes its
// neighbours in other lines, which this scan has settled already, for the whole run at once,
// offset by offset (vectorised); then those within the line, one pixel after the other.
// Floating values keep the walker's order: -0 and +0 compare equal but differ.

template <typename T>
void raiseFromOtherLines(T* I, int32_t begin, int32_t end, const FixedNeighbors& fixed) {
    for (int32_t k = 0; k < fixed.crossCount(); ++k) raiseToNeighbor(I, begin, end, fixed.crossOffsets()[k]);
}

template <typename T>
void settleFromOwnLine(T* I, const T* J, int32_t p, const FixedNeighbors& fixed) {
    T v = I[p];
    for (int32_t k = 0; k < fixed.lineCount(); ++k) {
        const T u = I[p + fixed.lineOffsets()[k]];
        v = v < u ? u : v;
    }
    I[p] = lowerOf(v, J[p]);
}

// The usual line neighbour is the pixel just settled: its value stays in a register, so the
// chain from pixel to pixel does not pass through memory.
template <typename T>
bool onlyTheLastSettled(const FixedNeighbors& fixed, int32_t step) {
    return fixed.lineCount() == 1 && fixed.lineOffsets()[0] == -step;
}

template <typename T>
void settleRun(T* I, const T* J, int32_t first, int32_t count, int32_t step, const FixedNeighbors& fixed) {
    if (onlyTheLastSettled<T>(fixed, step)) {
        T last = I[first - step];
        for (int32_t i = 0, p = first; i < count; ++i, p += step) {
            const T v = I[p] < last ? last : I[p];
            last = lowerOf(v, J[p]);
            I[p] = last;
        }
    } else {
        for (int32_t i = 0, p = first; i < count; ++i, p += step) settleFromOwnLine(I, J, p, fixed);
    }
}

// A run whose line lacks some of the fixed neighbours (it lies by the border in another
// dimension) takes the line's own list, pixel by pixel.
template <typename T>
void rasterRun(T* I, const T* J, const NeighborLine& line, int32_t begin, int32_t end, const FixedNeighbors& fixed) {
    if constexpr (std::is_integral_v<T>) {
        if (fixed.coversLine(line)) {
            raiseFromOtherLines(I, begin, end, fixed);
            settleRun(I, J, begin, end - begin, 1, fixed);
            return;
        }
    }
    const OffsetNeighbors offsets{line.linearOffsets, line.count};
    for (int32_t p = begin; p < end; ++p) rasterStep(I, J, p, offsets);
}

// Queues, in scan order, each p settled above a following neighbour that can still rise: the test reads
// only p and pixels after it, which the rest of the scan no longer changes, so it may wait
// until the whole run is settled.
template <typename T>
void queueRaisers(T* I, const T* J, int32_t begin, int32_t end, const FixedNeighbors& fixed, PixelQueue& queue) {
    constexpr int32_t CHUNK = 256;
    alignas(16) uint8_t raises[CHUNK];
    for (int32_t stop = end; stop > begin; stop -= CHUNK) {
        const int32_t start = stop - CHUNK > begin ? stop - CHUNK : begin;
        const size_t count = static_cast<size_t>(stop - start);
        std::memset(raises, 0, sizeof raises);
        for (int32_t k = 0; k < fixed.count(); ++k) {
            const int32_t o = fixed.offsets()[k];
            markRaisers(I + start, I + start + o, J + start + o, count, raises);
        }
        // Mostly nothing to queue: skip eight clear marks at a time.
        for (size_t i = count; i-- > 0;) {
            uint64_t eight = 0;
            if (i >= 7 && (std::memcpy(&eight, raises + i - 7, 8), eight == 0)) {
                i -= 7;
                continue;
            }
            if (raises[i]) queue.push(start + static_cast<int32_t>(i));
        }
    }
}

template <typename T>
void antiRasterRun(T* I, const T* J, const NeighborLine& line, int32_t begin, int32_t end, const FixedNeighbors& fixed,
                   PixelQueue& queue) {
    if constexpr (std::is_integral_v<T>) {
        if (fixed.coversLine(line)) {
            raiseFromOtherLines(I, begin, end, fixed);
            settleRun(I, J, end - 1, end - begin, -1, fixed);
            queueRaisers(I, J, begin, end, fixed, queue);
            return;
        }
    }
    const OffsetNeighbors offsets{line.linearOffsets, line.count};
    for (int32_t p = end - 1; p >= begin; --p) antiRasterStep(I, J, p, offsets, queue);
}

template <typename T>
void rasterScan(T* I, const T* J, const NeighborWalker* walker) {
    const FixedNeighbors fixed(walker);
    forEachNeighborLine(
        walker,
        [&](const NeighborLine& line, int32_t x) { rasterStep(I, J, line.first + x, LineEndNeighbors{line, x}); },
        [&](const NeighborLine& line, int32_t begin, int32_t count) {
            rasterRun(I, J, line, line.first + begin, line.first + begin + count, fixed);
        });
}

template <typename T>
void antiRasterScan(T* I, const T* J, const NeighborWalker* walker, PixelQueue& queue) {
    const FixedNeighbors fixed(walker);
    forEachNeighborLine<LineOrder::BACKWARD>(
        walker,
        [&](const NeighborLine& line, int32_t x) {
            antiRasterStep(I, J, line.first + x, LineEndNeighbors{line, x}, queue);
        },
        [&](const NeighborLine& line, int32_t begin, int32_t count) {
            antiRasterRun(I, J, line, line.first + begin, line.first + begin + count, fixed, queue);
        });
}

template <typename T>
void propagate(T* I, const T* J, int32_t n, NeighborWalker* walker, PixelQueue& queue) {
    if (queue.length == 0) return;
    FixedNeighbors fixed(walker);
    const WalkedNeighbors walked{walker};
    const OffsetNeighbors offsets{fixed.offsets(), fixed.count()};
    const InteriorTest isInterior = fixed.interiorTest(n);
    while (queue.length > 0) {
        const int32_t p = queue.pop();
        if (isInterior(p))
            propagateFrom(I, J, p, offsets, queue);
        else
            propagateFrom(I, J, p, walked, queue);
    }
}

}  // namespace

template <typename T>
void reconstruct(T* I, const T* J, int32_t n, NeighborWalker* all, NeighborWalker* preceding,
                 NeighborWalker* following) {
    checkMarkerBelowMask(I, J, n);
    PixelQueue queue;
    rasterScan(I, J, preceding);
    antiRasterScan(I, J, following, queue);
    propagate(I, J, n, all, queue);
}

template void reconstruct<double>(double*, const double*, int32_t, NeighborWalker*, NeighborWalker*, NeighborWalker*);
template void reconstruct<float>(float*, const float*, int32_t, NeighborWalker*, NeighborWalker*, NeighborWalker*);
template void reconstruct<int8_t>(int8_t*, const int8_t*, int32_t, NeighborWalker*, NeighborWalker*, NeighborWalker*);
template void reconstruct<uint8_t>(uint8_t*, const uint8_t*, int32_t, NeighborWalker*, NeighborWalker*, NeighborWalker*);
template void reconstruct<int16_t>(int16_t*, const int16_t*, int32_t, NeighborWalker*, NeighborWalker*, NeighborWalker*);
template void reconstruct<uint16_t>(uint16_t*, const uint16_t*, int32_t, NeighborWalker*, NeighborWalker*, NeighborWalker*);
template void reconstruct<int32_t>(int32_t*, const int32_t*, int32_t, NeighborWalker*, NeighborWalker*, NeighborWalker*);
template void reconstruct<uint32_t>(uint32_t*, const uint32_t*, int32_t, NeighborWalker*, NeighborWalker*, NeighborWalker*);
