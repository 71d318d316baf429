// The instruction set a kernel runs with is chosen when the call runs, not when the module
// is built: each kernel is compiled twice, for the x86-64 baseline (SSE2) and with AVX2, and
// the processor decides which of the two a call uses. This is the one place that asks it.
//
// Kernel files (pak_add_module's DISPATCHED files) are compiled by CMake once per
// InstructionSet; their kernels are static members of a class template with the set among its
// arguments (kernel_build.h), and `dispatch` calls the build this processor runs.
#pragma once

enum class InstructionSet { BASELINE, AVX2 };

inline bool cpuHasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// call.operator()<set>() for the widest set this processor runs, as in
//   dispatch([&]<InstructionSet Set>() { return ScanKernels<Set, T>::anyAbove(I, J, count); });
template <typename Call>
decltype(auto) dispatch(Call&& call) {
    if (cpuHasAvx2()) return call.template operator()<InstructionSet::AVX2>();
    return call.template operator()<InstructionSet::BASELINE>();
}
