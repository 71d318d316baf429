// The resampler: everything that stays fixed for one call (layouts, kernels, stencil, counters,
// fill strides, work buffers), and the resampling itself.
#pragma once

#include <cstdint>

#include "dim_layout.h"
#include "host_interface.h"
#include "host_vector.h"
#include "odometer.h"
#include "stencil.h"

namespace axiswarp {

// The inputs of one call, by name.
struct AxisWarpInputs {
    const qlArray* A;
    const qlArray* M;
    const qlArray* axesA;
    const qlArray* axesB;
    const qlArray* sizeA;
    const qlArray* sizeB;
    const qlArray* F;
    const qlArray* padmethod;
    const qlArray* K;
};

class AxisWarp {
public:
    // Decodes and checks the inputs; every refusal happens here, before any work.
    explicit AxisWarp(const AxisWarpInputs& in);
    virtual ~AxisWarp() = default;
    AxisWarp(const AxisWarp&) = delete;
    AxisWarp& operator=(const AxisWarp&) = delete;

    // Creates B and fills every element of it.
    qlArray* resample();

    // The general routine for elements of type T, over the whole of B.
    template <typename T>
    void resampleGeneral(T* outReal, T* outImag);

    // The same results by a faster route where B is two-dimensional in A (2-D transform with 1, 2
    // or 4 taps in both dimensions, B's transform dimensions leading, A real, AVX2 at hand);
    // false, with nothing written, elsewhere. Public so the tests can hold it against the above.
    template <typename T>
    bool resampleFast(T* outReal, T* outImag);

private:
    template <typename T>
    struct Arrays;

    template <typename T>
    void resampleAs(qlArray* B);

    template <typename T>
    Arrays<T> arraysOf(T* outReal, T* outImag) const;

    // Every slice of one location of B's transform dimensions, by the general route.
    template <typename T>
    void resampleLocation(const Arrays<T>& arrays, int32_t outT, int32_t mBase);

    template <typename T, int TAPS>
    void resampleTwoDims(const Arrays<T>& arrays);

    HostVector<int32_t> mStrides;
    DimLayout layoutA;
    DimLayout layoutB;
    Stencil stencil;
    Odometer transformCounter;
    Odometer otherCounter;
    HostVector<int32_t> fillStrides;
    HostVector<double> coords;
    HostVector<double> values;
    HostVector<double> imagValues;
    const qlArray* F;
    const qlArray* M;
    const qlArray* A;
};

}  // namespace axiswarp
