// Raster and anti-raster scans, then queue propagation of what the scans could not reach.
// The scans walk the image line by line: interior runs take their neighbours at fixed linear
// offsets, the pixels at a line's ends test each neighbour's first component; the queue takes
// fixed offsets for interior pixels and the walker elsewhere. Both visit the same neighbours in the same order, so the
// result and the queue's contents are the same as with the walker alone.
#include "reconstruct.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <vector>

#include "fixed_neighbors.h"
#include "host_buffer.h"
#include "module_error.h"
#include "neighbor_lines.h"
#include "parallel_for.h"
#include "scan_kernels.h"
#include "sequencepak.h"

namespace {

// Blocks without an early exit, so the comparisons vectorise.
template <typename T>
void checkMarkerBelowMask(const T* I, const T* J, int32_t n) {
    constexpr int32_t BLOCK = 4096;
    for (int32_t start = 0; start < n; start += BLOCK) {
        const int32_t stop = n - start < BLOCK ? n : start + BLOCK;
        if (anyAbove(I + start, J + start, static_cast<size_t>(stop - start)))
            raiseError("Images:geofill:markerGreaterThanMask", "MARKER pixels must be <= MASK pixels.");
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
// The anti-raster scan of one band among several queues nothing: a pass over the whole image
// finds what can still rise once every band is done.
struct NoQueue {};

template <typename T, typename Neighbors, typename Queue>
void antiRasterStep(T* I, const T* J, int32_t p, const Neighbors& following, Queue& queue) {
    I[p] = lowerOf(largestAround(I, p, following), J[p]);
    if constexpr (!std::is_same_v<Queue, NoQueue>) {
        const T v = I[p];
        if (following.anyOf(p, [&](int32_t q) { return I[q] < v && I[q] < J[q]; })) queue.push(p);
    }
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

template <typename T, typename Queue>
void antiRasterRun(T* I, const T* J, const NeighborLine& line, int32_t begin, int32_t end, const FixedNeighbors& fixed,
                   Queue& queue) {
    if constexpr (std::is_integral_v<T>) {
        if (fixed.coversLine(line)) {
            raiseFromOtherLines(I, begin, end, fixed);
            settleRun(I, J, end - 1, end - begin, -1, fixed);
            if constexpr (!std::is_same_v<Queue, NoQueue>) queueRaisers(I, J, begin, end, fixed, queue);
            return;
        }
    }
    const OffsetNeighbors offsets{line.linearOffsets, line.count};
    for (int32_t p = end - 1; p >= begin; --p) antiRasterStep(I, J, p, offsets, queue);
}

// The scans over lines first ... last - 1, with the walk's own line record.
template <typename T>
void rasterLines(T* I, const T* J, const NeighborWalker* walker, NeighborLine* record, int32_t first, int32_t last,
                 const FixedNeighbors& fixed) {
    forEachNeighborLineIn(
        walker, record, first, last,
        [&](const NeighborLine& line, int32_t x) {
            rasterStep(I, J, line.first + x, LineEndNeighbors{line, x});
        },
        [&](const NeighborLine& line, int32_t begin, int32_t count) {
            rasterRun(I, J, line, line.first + begin, line.first + begin + count, fixed);
        });
}

template <typename T, typename Queue>
void antiRasterLines(T* I, const T* J, const NeighborWalker* walker, NeighborLine* record, int32_t first, int32_t last,
                     const FixedNeighbors& fixed, Queue& queue) {
    forEachNeighborLineIn<LineOrder::BACKWARD>(
        walker, record, first, last,
        [&](const NeighborLine& line, int32_t x) {
            antiRasterStep(I, J, line.first + x, LineEndNeighbors{line, x}, queue);
        },
        [&](const NeighborLine& line, int32_t begin, int32_t count) {
            antiRasterRun(I, J, line, line.first + begin, line.first + begin + count, fixed, queue);
        });
}

template <typename T>
void rasterScan(T* I, const T* J, const NeighborWalker* walker) {
    const FixedNeighbors fixed(walker);
    NeighborLinePtr record(createNeighborLine(walker));
    rasterLines(I, J, walker, record.get(), 0, walkerLineCount(walker), fixed);
}

template <typename T>
void antiRasterScan(T* I, const T* J, const NeighborWalker* walker, PixelQueue& queue) {
    const FixedNeighbors fixed(walker);
    NeighborLinePtr record(createNeighborLine(walker));
    antiRasterLines(I, J, walker, record.get(), 0, walkerLineCount(walker), fixed, queue);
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
        if (isInterior(p)) propagateFrom(I, J, p, offsets, queue);
        else propagateFrom(I, J, p, walked, queue);
    }
}

// Large images are reconstructed in bands of whole lines, in parallel. For a symmetric
// neighbourhood the reconstruction is the one image above the marker, under the mask, that no
// pixel can raise further; any order of raising steps that stops there gives it. So the bands
// are scanned (raster and anti-raster) in two alternating sets, even bands then odd bands, each
// band reading its neighbour bands' border lines while those stand still; a band is scanned
// again when a neighbour's border lines changed. After a bounded number of band scans a pass
// over the whole image queues every pixel that can still raise a neighbour, and the queue
// finishes as in the sequential method. Integer values equal as numbers are equal in bits;
// floating images with a negative zero could end on the other zero, so they keep the
// sequential method.

struct Bands {
    int32_t count = 0;
    int32_t lines = 0;
    int32_t reach = 0;  // how many lines away a neighbour can lie
    int32_t first(int32_t b) const { return static_cast<int32_t>(int64_t{b} * lines / count); }
    int32_t last(int32_t b) const { return first(b + 1); }
};

// Lines between the centre and neighbour k (the linear offset less the first component, in lines).
int32_t lineDistance(const NeighborWalker* w, int32_t k) {
    const int32_t lines = (w->linearOffsets[k] - w->offsets[int64_t{k} * w->numDims]) / w->imageSize[0];
    return lines < 0 ? -lines : lines;
}

bool isSymmetric(const NeighborWalker* w) {
    const int32_t d = w->numDims;
    for (int32_t k = 0; k < w->numNeighbors; ++k) {
        if (!w->active[k]) continue;
        bool mirrored = false;
        for (int32_t j = 0; j < w->numNeighbors && !mirrored; ++j) {
            if (!w->active[j]) continue;
            mirrored = true;
            for (int32_t c = 0; c < d; ++c)
                if (w->offsets[int64_t{j} * d + c] != -w->offsets[int64_t{k} * d + c]) mirrored = false;
        }
        if (!mirrored) return false;
    }
    return true;
}

template <typename T>
bool hasNegativeZero(const T* a, int32_t n) {
    if constexpr (std::is_floating_point_v<T>) {
        bool found = false;
        for (int32_t i = 0; i < n; ++i) found |= a[i] == T(0) && std::signbit(a[i]);
        return found;
    } else {
        return false;
    }
}

// No bands (count 0) where one thread does the work, the image is small or the method could
// end on other bits.
template <typename T>
Bands bandsFor(const T* I, const T* J, int32_t n, const NeighborWalker* all) {
    constexpr int32_t SMALLEST_IMAGE = 1 << 18;
    constexpr int32_t SMALLEST_BAND = 1 << 15;  // pixels
    constexpr int32_t BANDS_PER_THREAD = 4;
    Bands bands;
    if (n < SMALLEST_IMAGE || all->numDims < 1 || pakGetThreadCount() < 2 || !isSymmetric(all)) return bands;
    bands.lines = walkerLineCount(all);
    for (int32_t k = 0; k < all->numNeighbors; ++k)
        if (all->active[k]) bands.reach = std::max(bands.reach, lineDistance(all, k));
    const int32_t length = all->imageSize[0];
    const int32_t thinnest = std::max({bands.reach, 1, (SMALLEST_BAND + length - 1) / length});
    const int32_t threads = parallel::threadsFor(bands.lines, thinnest);
    const int32_t count = std::min<int64_t>(int64_t{threads} * BANDS_PER_THREAD, bands.lines / thinnest);
    if (threads < 2 || count < 2 || hasNegativeZero(I, n) || hasNegativeZero(J, n)) return bands;
    bands.count = count;
    return bands;
}

template <typename T>
class BandedScans {
public:
    BandedScans(T* I, const T* J, const Bands& bands, const NeighborWalker* preceding, const NeighborWalker* following,
                const NeighborWalker* all)
        : I_(I),
          J_(J),
          bands_(bands),
          preceding_(preceding),
          following_(following),
          all_(all),
          fixedPreceding_(preceding),
          fixedFollowing_(following),
          records_(static_cast<size_t>(bands.count)),
          dirty_(static_cast<size_t>(bands.count), 1),
          changed_(static_cast<size_t>(bands.count), 0) {
        lineLength_ = all->imageSize[0];
        edgeLines_ = std::min(bands.reach, bands.lines / bands.count);
        const size_t edge = static_cast<size_t>(edgeLines_) * lineLength_;
        edges_ = makeUninitialisedHostBuffer<T>(std::max<size_t>(1, 2 * edge * bands.count), OUT_OF_MEMORY_ID);
        raisers_ =
            makeUninitialisedHostBuffer<uint8_t>(static_cast<size_t>(bands.lines) * lineLength_, OUT_OF_MEMORY_ID);
        for (auto& record : records_) record.reset(createNeighborLine(all));
    }

    void run(PixelQueue& queue) {
        int64_t scansLeft = int64_t{MAX_SCANS_PER_BAND} * bands_.count;
        for (bool any = true; any && scansLeft > 0;) {
            any = false;
            for (int32_t parity = 0; parity < 2; ++parity) {
                const std::vector<int32_t> due = dueBands(parity);
                parallel::parallelFor(static_cast<int64_t>(due.size()), 1, [&](int64_t begin, int64_t end) {
                    for (int64_t i = begin; i < end; ++i) scanBand(due[i]);
                });
                for (int32_t b : due) markNeighbours(b);
                scansLeft -= static_cast<int64_t>(due.size());
                any |= !due.empty();
            }
        }
        parallel::parallelFor(bands_.count, 1, [&](int64_t begin, int64_t end) {
            for (int64_t b = begin; b < end; ++b) markRaisersOf(static_cast<int32_t>(b));
        });
        queueMarked(queue);
    }

private:
    // A whole band scanned again for a change at its border pays once, rarely more (measured
    // on 4096^2 pictures); what is left goes to the queue.
    static constexpr int32_t MAX_SCANS_PER_BAND = 2;
    static constexpr const char* OUT_OF_MEMORY_ID = "Images:geofill:outOfMemory";

    std::vector<int32_t> dueBands(int32_t parity) const {
        std::vector<int32_t> due;
        for (int32_t b = parity; b < bands_.count; b += 2)
            if (dirty_[b]) due.push_back(b);
        return due;
    }

    void markNeighbours(int32_t b) {
        dirty_[b] = 0;
        if (!changed_[b]) return;
        if (b > 0) dirty_[b - 1] = 1;
        if (b + 1 < bands_.count) dirty_[b + 1] = 1;
    }

    // The border lines of band b that its neighbour bands read: the first and the last.
    T* edgeCopy(int32_t b, int32_t side) const {
        return edges_.get() + (int64_t{b} * 2 + side) * edgeLines_ * lineLength_;
    }
    T* edgeLines(int32_t b, int32_t side) const {
        const int32_t line = side == 0 ? bands_.first(b) : bands_.last(b) - edgeLines_;
        return I_ + int64_t{line} * lineLength_;
    }

    void scanBand(int32_t b) {
        const size_t edge = static_cast<size_t>(edgeLines_) * lineLength_;
        for (int32_t side = 0; side < 2; ++side) std::memcpy(edgeCopy(b, side), edgeLines(b, side), edge * sizeof(T));
        NeighborLine* record = records_[b].get();
        NoQueue none;
        rasterLines(I_, J_, preceding_, record, bands_.first(b), bands_.last(b), fixedPreceding_);
        antiRasterLines(I_, J_, following_, record, bands_.first(b), bands_.last(b), fixedFollowing_, none);
        bool changed = false;
        for (int32_t side = 0; side < 2; ++side)
            changed |= std::memcmp(edgeCopy(b, side), edgeLines(b, side), edge * sizeof(T)) != 0;
        changed_[b] = changed;
    }

    // raisers[p] = 1 when p can raise a neighbour, for the pixels of band b.
    void markRaisersOf(int32_t b) {
        const int64_t begin = int64_t{bands_.first(b)} * lineLength_;
        const int64_t end = int64_t{bands_.last(b)} * lineLength_;
        uint8_t* raisers = raisers_.get();
        std::memset(raisers + begin, 0, static_cast<size_t>(end - begin));
        const T* I = I_;
        const T* J = J_;
        forEachNeighborLineIn(
            all_, records_[b].get(), bands_.first(b), bands_.last(b),
            [&](const NeighborLine& line, int32_t x) {
                const int32_t p = line.first + x;
                raisers[p] = LineEndNeighbors{line, x}.anyOf(p, [&](int32_t q) { return I[q] < I[p] && I[q] < J[q]; });
            },
            [&](const NeighborLine& line, int32_t first, int32_t count) {
                const int32_t p = line.first + first;
                for (int32_t k = 0; k < line.count; ++k) {
                    const int32_t o = line.linearOffsets[k];
                    markRaisers(I + p, I + p + o, J + p + o, static_cast<size_t>(count), raisers + p);
                }
            });
    }

    void queueMarked(PixelQueue& queue) const {
        const uint8_t* raisers = raisers_.get();
        const int32_t n = bands_.lines * lineLength_;
        for (int32_t p = 0; p < n; ++p) {
            uint64_t eight = 0;
            if (n - p >= 8 && (std::memcpy(&eight, raisers + p, 8), eight == 0)) {
                p += 7;
                continue;
            }
            if (raisers[p]) queue.push(p);
        }
    }

    T* I_;
    const T* J_;
    Bands bands_;
    const NeighborWalker* preceding_;
    const NeighborWalker* following_;
    const NeighborWalker* all_;
    FixedNeighbors fixedPreceding_;
    FixedNeighbors fixedFollowing_;
    std::vector<NeighborLinePtr> records_;
    std::vector<uint8_t> dirty_;
    std::vector<uint8_t> changed_;
    int32_t lineLength_ = 0;
    int32_t edgeLines_ = 0;
    HostBuffer<T> edges_;
    HostBuffer<uint8_t> raisers_;
};

}  // namespace

template <typename T>
void reconstruct(T* I, const T* J, int32_t n, NeighborWalker* all, NeighborWalker* preceding,
                 NeighborWalker* following) {
    checkMarkerBelowMask(I, J, n);
    PixelQueue queue;
    const Bands bands = bandsFor(I, J, n, all);
    if (bands.count > 1) {
        BandedScans<T>(I, J, bands, preceding, following, all).run(queue);
    } else {
        rasterScan(I, J, preceding);
        antiRasterScan(I, J, following, queue);
    }
    propagate(I, J, n, all, queue);
}

template void reconstruct<double>(double*, const double*, int32_t, NeighborWalker*, NeighborWalker*, NeighborWalker*);
template void reconstruct<float>(float*, const float*, int32_t, NeighborWalker*, NeighborWalker*, NeighborWalker*);
template void reconstruct<int8_t>(int8_t*, const int8_t*, int32_t, NeighborWalker*, NeighborWalker*, NeighborWalker*);
template void reconstruct<uint8_t>(uint8_t*, const uint8_t*, int32_t, NeighborWalker*, NeighborWalker*,
                                   NeighborWalker*);
template void reconstruct<int16_t>(int16_t*, const int16_t*, int32_t, NeighborWalker*, NeighborWalker*,
                                   NeighborWalker*);
template void reconstruct<uint16_t>(uint16_t*, const uint16_t*, int32_t, NeighborWalker*, NeighborWalker*,
                                    NeighborWalker*);
template void reconstruct<int32_t>(int32_t*, const int32_t*, int32_t, NeighborWalker*, NeighborWalker*,
                                   NeighborWalker*);
template void reconstruct<uint32_t>(uint32_t*, const uint32_t*, int32_t, NeighborWalker*, NeighborWalker*,
                                    NeighborWalker*);
