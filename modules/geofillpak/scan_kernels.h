// The scans' loops that vectorise, compiled once per instruction set (scan_kernels.cpp is a
// kernel file), and one dispatch for each.
#pragma once

#include <cstddef>
#include <cstdint>

#include "cpu_dispatch.h"

template <InstructionSet Set, typename T>
struct ScanKernels {
    // Whether J[i] < I[i] for some i < count.
    static bool anyAbove(const T* I, const T* J, size_t count);
    // I[p] = max(I[p], I[p + offset]) for p in [begin, end).
    static void raiseToNeighbor(T* I, int32_t begin, int32_t end, int32_t offset);
    // raises[i] |= Q[i] < P[i] && Q[i] < JQ[i] for i < count.
    static void markRaisers(const T* P, const T* Q, const T* JQ, size_t count, uint8_t* raises);
};

template <typename T>
bool anyAbove(const T* I, const T* J, size_t count) {
    return dispatch([&]<InstructionSet Set>() { return ScanKernels<Set, T>::anyAbove(I, J, count); });
}

template <typename T>
void raiseToNeighbor(T* I, int32_t begin, int32_t end, int32_t offset) {
    dispatch([&]<InstructionSet Set>() { ScanKernels<Set, T>::raiseToNeighbor(I, begin, end, offset); });
}

template <typename T>
void markRaisers(const T* P, const T* Q, const T* JQ, size_t count, uint8_t* raises) {
    dispatch([&]<InstructionSet Set>() { ScanKernels<Set, T>::markRaisers(P, Q, JQ, count, raises); });
}
