// A kernel file: compiled once for the baseline and once with AVX2 (kernel_build.h).
#include "scan_kernels.h"

#include "kernel_build.h"

template <InstructionSet Set, typename T>
bool ScanKernels<Set, T>::anyAbove(const T* I, const T* J, size_t count) {
    // No early exit, so the comparisons vectorise.
    uint8_t above = 0;
    for (size_t i = 0; i < count; ++i) above |= static_cast<uint8_t>(J[i] < I[i]);
    return above != 0;
}

template <InstructionSet Set, typename T>
void ScanKernels<Set, T>::raiseToNeighbor(T* I, int32_t begin, int32_t end, int32_t offset) {
    const T* from = I + offset;
    for (int32_t p = begin; p < end; ++p) I[p] = I[p] < from[p] ? from[p] : I[p];
}

// `raises` is a block of the caller's own, which lets the comparisons vectorise; out of line,
// since inlined the compiler would fuse the calls for several offsets into one scalar loop.
template <InstructionSet Set, typename T>
void ScanKernels<Set, T>::markRaisers(const T* P, const T* Q, const T* JQ, size_t count, uint8_t* __restrict raises) {
    for (size_t i = 0; i < count; ++i) raises[i] |= static_cast<uint8_t>((Q[i] < P[i]) & (Q[i] < JQ[i]));
}

// Every class the module reconstructs (logical elements are bytes).
template struct ScanKernels<KERNEL_BUILD, double>;
template struct ScanKernels<KERNEL_BUILD, float>;
template struct ScanKernels<KERNEL_BUILD, int8_t>;
template struct ScanKernels<KERNEL_BUILD, uint8_t>;
template struct ScanKernels<KERNEL_BUILD, int16_t>;
template struct ScanKernels<KERNEL_BUILD, uint16_t>;
template struct ScanKernels<KERNEL_BUILD, int32_t>;
template struct ScanKernels<KERNEL_BUILD, uint32_t>;
