// The general routine, whose per-location half the fast path also uses for every location it
// does not take itself.
#pragma once

#include <algorithm>

#include "axis_warp.h"
#include "class_conversion.h"

namespace axiswarp {

// The pointers that the loops of one call read and write. aImag, fImag and outImag may be null, so
// each use tests for that first.
template <typename T>
struct AxisWarp::Arrays {
    const T* aReal;
    const T* aImag;
    const double* m;
    bool fillEmpty;
    const double* fReal;
    const double* fImag;
    T* outReal;
    T* outImag;
};

template <typename T>
AxisWarp::Arrays<T> AxisWarp::arraysOf(T* outReal, T* outImag) const {
    // An empty F leaves both fill pointers null; the flag then makes resampleLocation take 0
    // without reading fReal.
    const bool fillEmpty = qlIsEmpty(F);
    return {static_cast<const T*>(qlGetData(A)), static_cast<const T*>(qlGetImagData(A)), qlGetPr(M), fillEmpty,
            fillEmpty ? nullptr : qlGetPr(F),    fillEmpty ? nullptr : qlGetPi(F),        outReal,    outImag};
}

// Writes at outT plus each slice's offset, with coordinates read from mBase on. The stencil,
// otherCounter, coords and value buffers are members that it overwrites, so two threads must not
// run it on one object.
template <typename T>
void AxisWarp::resampleLocation(const Arrays<T>& arrays, int32_t outT, int32_t mBase) {
    const int32_t numTransformA = layoutA.numTransform;
    // Where B has more other dimensions than A, the extra digits do not move the offset in A, so
    // those slices read the same elements.
    const int32_t sharedOther = std::min(layoutA.numOther, layoutB.numOther);
    Stencil& s = stencil;
    // With no transform dimension in A there is no coordinate to read: every location takes
    // the single gathered value.
    bool inside = numTransformA == 0;
    if (numTransformA > 0 && !qlIsNaN(arrays.m[mBase])) {
        // M keeps a location's coordinates transformCount apart and counts from 1: with 12
        // locations and mBase 5, they come from elements 5 and 17, and a stored 1 becomes 0.
        for (int32_t i = 0; i < numTransformA; ++i) coords[i] = arrays.m[mBase + i * layoutB.transformCount] - 1;
        inside = inRange(s, coords.data());
    }
    // Done once ahead of the slice loop, because indices and weights depend only on the location.
    if (inside) computeTaps(s, coords.data());

    for (reset(otherCounter); otherCounter.position < otherCounter.total; advance(otherCounter)) {
        int32_t outO = 0, f = 0;
        for (int32_t k = 0; k < layoutB.numOther; ++k) {
            outO += otherCounter.digits[k] * layoutB.otherStrides[k];
            f += otherCounter.digits[k] * fillStrides[k];
        }
        const double fillRe = arrays.fillEmpty ? 0 : arrays.fReal[f];
        const double fillIm = arrays.fImag != nullptr ? arrays.fImag[f] : 0;
        double re = fillRe, im = fillIm;
        if (inside) {
            int32_t aO = 0;
            for (int32_t k = 0; k < sharedOther; ++k) aO += otherCounter.digits[k] * layoutA.otherStrides[k];
            for (int32_t n = 0; n < s.numNeighbors; ++n) {
                // A neighbour marked for fill is never looked up in A, yet it keeps its weight, so
                // results near the edge blend into the fill value.
                if (s.useFill[n]) {
                    values[n] = fillRe;
                    imagValues[n] = fillIm;
                    continue;
                }
                int32_t aT = aO;
                for (int32_t i = 0; i < numTransformA; ++i) aT += s.neighborIndex[n][i] * layoutA.transformStrides[i];
                values[n] = static_cast<double>(arrays.aReal[aT]);
                if (arrays.aImag != nullptr) imagValues[n] = static_cast<double>(arrays.aImag[aT]);
            }
            re = reduceSeparable(s, values.data());
            if (arrays.aImag != nullptr) im = reduceSeparable(s, imagValues.data());
        }
        arrays.outReal[outT + outO] = convertTo<T>(re);
        if (arrays.outImag != nullptr) arrays.outImag[outT + outO] = convertTo<T>(im);
    }
}

template <typename T>
void AxisWarp::resampleGeneral(T* outReal, T* outImag) {
    const Arrays<T> arrays = arraysOf(outReal, outImag);
    // B and M have separate strides, as the transform dimensions may lie anywhere in B. Only where
    // they lead do both offsets agree, which is why resampleTwoDims passes one number for both.
    for (reset(transformCounter); transformCounter.position < transformCounter.total; advance(transformCounter)) {
        int32_t outT = 0, mBase = 0;
        for (int32_t k = 0; k < layoutB.numTransform; ++k) {
            outT += transformCounter.digits[k] * layoutB.transformStrides[k];
            mBase += transformCounter.digits[k] * mStrides[k];
        }
        resampleLocation(arrays, outT, mBase);
    }
}

}  // namespace axiswarp
