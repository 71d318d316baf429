// The source samples that contribute to one output location: per transform dimension of A the
// taps, their weights and padded indices, and the table of all their combinations.
#pragma once

#include <cstdint>

#include "dim_layout.h"
#include "host_vector.h"
#include "kernel.h"
#include "odometer.h"
#include "pad_method.h"

namespace axiswarp {

struct Stencil {
    PadMethod padMethod = PAD_FILL;
    int32_t numDims = 0;
    int32_t numNeighbors = 1;
    HostVector<int32_t> numTaps;
    HostVector<int32_t> tapOffset;  // numDims + 1 running sums of numTaps
    HostVector<int32_t> tapStride;  // numDims + 1 running products of numTaps
    HostVector<double*> weights;    // per dimension, into weightStorage
    HostVector<int32_t> sizes;
    HostVector<int32_t*> indices;        // per dimension, into indexStorage
    HostVector<int32_t*> neighborIndex;  // per neighbour, numDims indices into neighborStorage
    HostVector<int32_t> useFill;
    HostVector<double> weightStorage;
    HostVector<int32_t> indexStorage;
    HostVector<int32_t> neighborStorage;
    HostVector<double> lower;
    HostVector<double> upper;
    KernelList kernels;
    Odometer tapCounter;
};

Stencil makeStencil(const DimLayout& layoutA, const qlArray* K, PadMethod padMethod);

// Beyond this magnitude a coordinate's taps would leave the exact integers of a double; such a
// point (and an infinite or NaN one) is never placed, whatever the pad method.
inline constexpr double MAX_PLACEABLE_COORDINATE = 4503599627370496.0;  // 2^52

// Whether the 0-based source point takes samples at all (else the fill value stands).
bool inRange(const Stencil& s, const double* coords);

// Fills weights, indices, neighborIndex and useFill for one in-range source point.
void computeTaps(Stencil& s, const double* coords);

// Source index j along a dimension of size n through the pad method; -1 is the fill value.
int32_t padIndex(int64_t j, int32_t n, PadMethod method);

// The separable weighted sum over the neighbour values v, in place, dimension by dimension
// from the last; returns v[0].
double reduceSeparable(const Stencil& s, double* v);

// The weighted sum w[0] v[0] + w[1] v[stride] + ... in order of increasing k, from 0: the one
// inner sum of every path, four taps a step.
inline double tapSum(const double* w, const double* v, int32_t count, int32_t stride) {
    double sum = 0;
    int32_t k = 0;
    for (; k + 4 <= count; k += 4) {
        sum += w[k] * v[k * stride];
        sum += w[k + 1] * v[(k + 1) * stride];
        sum += w[k + 2] * v[(k + 2) * stride];
        sum += w[k + 3] * v[(k + 3) * stride];
    }
    for (; k < count; ++k) sum += w[k] * v[k * stride];
    return sum;
}

}  // namespace axiswarp
