/*
 * Finds the samples of A behind one output location and sums them by weight. makeStencil sizes the
 * buffers once; then, for each location, inRange decides whether the point is sampled, computeTaps
 * refills the weights and indices, and reduceSeparable folds the neighbour values down to one.
 * Each computeTaps overwrites the previous location's results. The table and the reduction agree
 * because tapCounter and tapStride both run the first dimension fastest.
 */
#include "stencil.h"

#include <cmath>
#include <limits>

#include "errors.h"
#include "module_error.h"

namespace axiswarp {

namespace {

constexpr int64_t COUNT_MAX = std::numeric_limits<int32_t>::max();

[[noreturn]] void raiseTooManyNeighbors() {
    raiseError(TOO_MANY_NEIGHBORS, "The kernels give more taps or neighbours than 32-bit counts can hold.");
}

// Round half away from zero, for |x| within the placeable range.
int64_t nearestIndex(double x) { return static_cast<int64_t>(x >= 0 ? x + 0.5 : x - 0.5); }

int64_t remainder(int64_t a, int64_t b) { return a % b; }  // both non-negative

}  // namespace

Stencil makeStencil(const DimLayout& layoutA, const qlArray* K, PadMethod padMethod) {
    Stencil s;
    s.padMethod = padMethod;
    s.numDims = layoutA.numTransform;
    s.kernels = makeKernelList(s.numDims, K);
    const auto dims = static_cast<size_t>(s.numDims);
    s.numTaps.resize(dims);
    s.sizes.resize(dims);
    s.tapOffset.assign(dims + 1, 0);
    s.tapStride.assign(dims + 1, 1);
    for (size_t i = 0; i < dims; ++i) {
        s.numTaps[i] = s.kernels[i] ? s.kernels[i]->numTaps : 1;
        s.sizes[i] = layoutA.transformSizes[i];
        // Worked out in 64 bits and checked before narrowing. Taps of 2 and 4 give offsets 0, 2, 6
        // and strides 1, 2, 8, hence 8 neighbours.
        const int64_t offset = int64_t{s.tapOffset[i]} + s.numTaps[i];
        const int64_t stride = int64_t{s.tapStride[i]} * s.numTaps[i];
        if (offset > COUNT_MAX || stride > COUNT_MAX) raiseTooManyNeighbors();
        s.tapOffset[i + 1] = static_cast<int32_t>(offset);
        s.tapStride[i + 1] = static_cast<int32_t>(stride);
    }
    s.numNeighbors = s.tapStride[dims];
    if (int64_t{s.numNeighbors} * s.numDims > COUNT_MAX) raiseTooManyNeighbors();

    // The pointers set below lead into these vectors, so the storage must not be resized
    // afterwards.
    s.weightStorage.resize(static_cast<size_t>(s.tapOffset[dims]));
    s.indexStorage.resize(static_cast<size_t>(s.tapOffset[dims]));
    s.weights.resize(dims);
    s.indices.resize(dims);
    for (size_t i = 0; i < dims; ++i) {
        s.weights[i] = s.weightStorage.data() + s.tapOffset[i];
        s.indices[i] = s.indexStorage.data() + s.tapOffset[i];
    }
    const auto neighbors = static_cast<size_t>(s.numNeighbors);
    s.useFill.resize(neighbors);
    s.neighborStorage.resize(neighbors * dims);
    s.neighborIndex.resize(neighbors);
    for (size_t n = 0; n < neighbors; ++n) s.neighborIndex[n] = s.neighborStorage.data() + n * dims;

    s.lower.resize(dims);
    s.upper.resize(dims);
    for (size_t i = 0; i < dims; ++i) {
        // Under fill a kernel still reaches A from up to h outside; otherwise the band ends half a
        // sample out. Five samples with half-width 1 give [-1, 5).
        const double h = s.kernels[i] && padMethod == PAD_FILL ? s.kernels[i]->halfWidth : 0.5;
        if (s.sizes[i] < 1) {
            // Crossed limits, which no coordinate satisfies, so an empty dimension fails the band
            // test.
            s.lower[i] = 1;
            s.upper[i] = -1;
        } else {
            s.lower[i] = -h;
            s.upper[i] = s.sizes[i] - 1 + h;
        }
    }
    s.tapCounter = makeOdometer(s.numDims, s.numTaps.data());
    return s;
}

bool inRange(const Stencil& s, const double* coords) {
    if (s.padMethod != PAD_FILL && s.padMethod != PAD_BOUND) {
        // A NaN or unbounded coordinate has no taps to pad: it takes the fill value.
        for (int32_t i = 0; i < s.numDims; ++i)
            if (!(std::fabs(coords[i]) < MAX_PLACEABLE_COORDINATE)) return false;
        return true;
    }
    // Negated so that a NaN, which fails both comparisons, is refused.
    for (int32_t i = 0; i < s.numDims; ++i)
        if (!(s.lower[i] <= coords[i] && coords[i] < s.upper[i])) return false;
    return true;
}

int32_t padIndex(int64_t j, int32_t n, PadMethod method) {
    if (n <= 0) return -1;
    switch (method) {
        case PAD_FILL: return j >= 0 && j < n ? static_cast<int32_t>(j) : -1;
        case PAD_BOUND:
        case PAD_REPLICATE: return j < 0 ? 0 : j >= n ? n - 1 : static_cast<int32_t>(j);
        // Counting back from -1 keeps the operands of % non-negative: for n = 5, j = -1 and j = -6
        // both give 4.
        case PAD_CIRCULAR: return static_cast<int32_t>(j >= 0 ? remainder(j, n) : n - 1 - remainder(-1 - j, n));
        case PAD_SYMMETRIC: {
            const int64_t p = 2 * int64_t{n};
            const int64_t t = j >= 0 ? remainder(j, p) : p - 1 - remainder(-1 - j, p);
            // A period is the array followed by its mirror, edge sample repeated: for n = 3, j = 3
            // gives t = 3 and index 2.
            return static_cast<int32_t>(t < n ? t : p - 1 - t);
        }
    }
    return -1;
}

void computeTaps(Stencil& s, const double* coords) {
    for (int32_t i = 0; i < s.numDims; ++i) {
        const double x = coords[i];
        const int32_t n = s.sizes[i];
        double* w = s.weights[i];
        int32_t* index = s.indices[i];
        if (const auto& k = s.kernels[i]) {
            const double h = k->halfWidth;
            const auto first = static_cast<int64_t>(std::ceil(x - h));
            for (int32_t j = 0; j < s.numTaps[i]; ++j) {
                const int64_t b = first + j;
                const double d = x - static_cast<double>(b);
                // The window is open at -h and closed at h: with x = 2 and h = 1, the sample at 1
                // is weighed and one at 3 is not.
                w[j] = -h < d && d <= h ? kernelWeight(*k, d) : 0;
                index[j] = padIndex(b, n, s.padMethod);
            }
        } else {
            w[0] = 1;
            index[0] = padIndex(nearestIndex(x), n, s.padMethod);
        }
    }
    Odometer& taps = s.tapCounter;
    for (reset(taps); taps.position < taps.total; advance(taps)) {
        int32_t* neighbor = s.neighborIndex[static_cast<size_t>(taps.position)];
        int32_t useFill = 0;
        for (int32_t i = 0; i < s.numDims; ++i) {
            neighbor[i] = s.indices[i][taps.digits[i]];
            // One tap without a source index turns the whole combination into fill.
            if (neighbor[i] == -1) useFill = 1;
        }
        s.useFill[static_cast<size_t>(taps.position)] = useFill;
    }
}

double reduceSeparable(const Stencil& s, double* v) {
    for (int32_t i = s.numDims - 1; i >= 0; --i) {
        const int32_t stride = s.tapStride[i];
        // Each sum lands in v[j], which no later sum of this pass reads, so v can be reduced in
        // place. Taps of 2 and 4 take 8 values to 2, then to 1.
        for (int32_t j = 0; j < stride; ++j) v[j] = tapSum(s.weights[i], v + j, s.numTaps[i], stride);
    }
    return v[0];
}

}  // namespace axiswarp
