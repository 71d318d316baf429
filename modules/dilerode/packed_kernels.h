// The packed methods' column kernels, compiled once per instruction set (packed_kernels.cpp is
// a kernel file), and the build this processor runs.
#pragma once

#include <cstdint>

#include "cpu_dispatch.h"
#include "host_interface.h"

template <InstructionSet Set>
struct PackedKernels {
    // The ceil(rows / 32) words of one column; bits beyond the rows are 0.
    static void packColumn(const qlLogical* column, int32_t rows, uint32_t* words);
    // The rows of one column back as 0 and 1.
    static void unpackColumn(const uint32_t* words, int32_t rows, qlLogical* column);
    // target[0 .. W-1] = the OR over k < count of the move of sources[k] by shifts[k] bits (the
    // word below sources[k] is read too).
    static void gatherColumn(const uint32_t* const* sources, const int32_t* shifts, int32_t count, uint32_t* target,
                             int32_t W);
};

using PackColumn = decltype(&PackedKernels<InstructionSet::BASELINE>::packColumn);
using UnpackColumn = decltype(&PackedKernels<InstructionSet::BASELINE>::unpackColumn);
using GatherColumn = decltype(&PackedKernels<InstructionSet::BASELINE>::gatherColumn);

inline PackColumn packColumnKernel() {
    return dispatch([]<InstructionSet Set>() { return &PackedKernels<Set>::packColumn; });
}
inline UnpackColumn unpackColumnKernel() {
    return dispatch([]<InstructionSet Set>() { return &PackedKernels<Set>::unpackColumn; });
}
inline GatherColumn gatherColumnKernel() {
    return dispatch([]<InstructionSet Set>() { return &PackedKernels<Set>::gatherColumn; });
}
