// The interior kernels of the neighbourhood methods, compiled once per instruction set
// (morphology_kernels.cpp is a kernel file), as one table per element type, and the build of
// each that this processor runs.
#pragma once

#include <cstdint>

#include "cpu_dispatch.h"

// out[l] = pick over k, in order, of in[l + offsets[k]], from `identity`, for l < n; with
// Binary the results are then 0 and 1 (run_kernels.h).
template <typename T>
using FlatRun = void (*)(const T* in, T* out, int32_t n, const int32_t* offsets, int32_t count, T identity);
// The 3 x 3 box over the first two dimensions of n0 x n1 planes, result columns first ...
// last - 1 of all the planes' columns (gray_flat_box3.h).
template <typename T>
using Box3 = void (*)(const T* in, T* out, int64_t n0, int64_t n1, int64_t first, int64_t last);
// The pick of in[l + offsets[k]] +- heights[k] from `start`, stored into the class.
template <typename T>
using NonflatRun = void (*)(const T* in, T* out, int32_t n, const int32_t* offsets, const double* heights,
                            int32_t count, double start);

// The windowed filter of `width` lines side by side: element c of row k of the source is
// element k of line c, so every step is one contiguous row (gray_flat_line_strips.h).
struct StripGeometry {
    int32_t width;  // lines side by side
    int32_t n;      // elements per line
    int32_t P;      // n rounded up to a multiple of L
    int32_t L;
    int64_t shift;
};
template <typename T>
using StripFilter = void (*)(const T* source, int64_t sourceStride, T* destination, int64_t destinationStride,
                             const StripGeometry& g, const T* padRow, T* forward, T* backward);

// Indexed by [Dilate] and, where there is one, [Binary].
template <typename T>
struct MorphologyKernelTable {
    FlatRun<T> flatRun[2][2];
    Box3<T> box3[2][2];
    NonflatRun<T> nonflatRun[2];
    StripFilter<T> lineFilter[2];  // line_min_filter, line_max_filter
};

template <InstructionSet Set, typename T>
struct MorphologyKernels {
    static const MorphologyKernelTable<T> table;
};

template <typename T>
const MorphologyKernelTable<T>& morphologyKernels() {
    return dispatch(
        []<InstructionSet Set>() -> const MorphologyKernelTable<T>& { return MorphologyKernels<Set, T>::table; });
}

template <typename T, bool Dilate, bool Binary = false>
FlatRun<T> flatRunKernel() {
    return morphologyKernels<T>().flatRun[Dilate][Binary];
}

template <typename T, bool Dilate, bool Binary>
Box3<T> box3Kernel() {
    return morphologyKernels<T>().box3[Dilate][Binary];
}

template <typename T, bool Dilate>
NonflatRun<T> nonflatRunKernel() {
    return morphologyKernels<T>().nonflatRun[Dilate];
}

template <typename T, bool Dilate>
StripFilter<T> lineFilterKernel() {
    return morphologyKernels<T>().lineFilter[Dilate];
}
