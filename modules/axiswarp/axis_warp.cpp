/*
 * Sets up one resampling call and runs it. The constructor decodes the layouts and stencil, checks
 * how the arrays relate, and only then derives strides, counters and buffers. resample() creates B
 * in A's class and complexity, picks the element type from that class, and lets the fast route try
 * before the general one.
 */
#include "axis_warp.h"
#include "axis_warp_impl.h"

#include <algorithm>

#include "element_type.h"
#include "errors.h"
#include "module_error.h"
#include "relation_checks.h"

namespace axiswarp {

namespace {

// Running products of M's sizes, as many as B has transform dimensions even where M's trailing
// sizes of 1 are not stored.
HostVector<int32_t> runningProducts(const qlArray* M, int32_t atLeast) {
    // The result has one entry more than the dimensions counted, starting at 1: a 5 x 6 x 2 M
    // gives 1, 5, 30, 60.
    const int32_t numDims = std::max(qlGetNumberOfDimensions(M), atLeast);
    HostVector<int32_t> strides(static_cast<size_t>(numDims) + 1, 1);
    for (int32_t k = 0; k < numDims; ++k) {
        const int32_t size = k < qlGetNumberOfDimensions(M) ? qlGetDimensions(M)[k] : 1;
        strides[k + 1] = strides[k] * size;  // within M's element count
    }
    return strides;
}

// F's stride along each of B's other dimensions, 0 where F repeats.
HostVector<int32_t> fillStridesOf(const qlArray* F, const DimLayout& layoutB) {
    HostVector<int32_t> strides(static_cast<size_t>(layoutB.numOther), 0);
    const int32_t numDims = std::min(qlGetNumberOfDimensions(F), layoutB.numOther);
    int32_t stride = 1;
    for (int32_t k = 0; k < numDims; ++k) {
        const int32_t size = qlGetDimensions(F)[k];
        // A dimension of size 1 keeps stride 0, so the same fill value is used all along it. For
        // example, a 4 x 1 x 3 F gives 1, 0, 4.
        if (size != 1) strides[k] = stride;
        stride *= size;
    }
    return strides;
}

}  // namespace

// Members are initialized in the order the class declares them, whatever the order here. The
// stencil is built from layoutA, so layoutA must stay declared before it.
AxisWarp::AxisWarp(const AxisWarpInputs& in)
    : layoutA(makeDimLayout(in.sizeA, in.axesA, LAYOUT_A)),
      layoutB(makeDimLayout(in.sizeB, in.axesB, LAYOUT_B)),
      stencil(makeStencil(layoutA, in.K, parsePadMethod(in.padmethod))),
      F(in.F),
      M(in.M),
      A(in.A) {
    // Has to come before the strides, which take the shapes of M and F as already agreeing with
    // the layouts.
    checkRelations(A, M, F, layoutA, layoutB);
    mStrides = runningProducts(M, layoutB.numTransform);
    transformCounter = makeOdometer(layoutB.numTransform, layoutB.transformSizes.data());
    otherCounter = makeOdometer(layoutB.numOther, layoutB.otherSizes.data());
    fillStrides = fillStridesOf(F, layoutB);
    // Sized once here so that no location needs an allocation: one coordinate per transform
    // dimension of A, one value per stencil neighbor.
    coords.resize(static_cast<size_t>(layoutA.numTransform));
    values.resize(static_cast<size_t>(stencil.numNeighbors));
    imagValues.resize(static_cast<size_t>(stencil.numNeighbors));
}

qlArray* AxisWarp::resample() {
    const qlClassID classId = qlGetClassID(A);
    const bool complex = qlIsComplex(A);
    auto unsupported = [] { raiseError("Images:axiswarp:unsuppDataType", "Unsupported data type."); };
    // The host makes no numeric array of these classes, so they are refused before B.
    if (classId == qlCELL_CLASS || classId == qlSTRUCT_CLASS) unsupported();
    qlArray* B = qlCreateNumericArray(layoutB.numDims, layoutB.sizes.data(), classId, complex ? qlCOMPLEX : qlREAL);
    withElementType<LogicalElements, double, float, int8_t, uint8_t, int16_t, uint16_t, int32_t, uint32_t>(
        classId, [&]<typename T>() { resampleAs<T>(B); }, unsupported);
    return B;
}

template <typename T>
void AxisWarp::resampleAs(qlArray* B) {
    auto* outReal = static_cast<T*>(qlGetData(B));
    auto* outImag = static_cast<T*>(qlGetImagData(B));
    // The general route covers the whole of B, so it runs only when the fast one has declined.
    if (!resampleFast(outReal, outImag)) resampleGeneral(outReal, outImag);
}

}  // namespace axiswarp
