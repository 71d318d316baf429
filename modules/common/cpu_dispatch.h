// The instruction set a kernel runs with is chosen when the call runs, not when the module
// is built: each kernel is compiled twice, for the x86-64 baseline (SSE2) and with AVX2, and
// the processor decides which of the two a call uses.
#pragma once

inline bool cpuHasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// The AVX2 copy of `Baseline` when the processor has it.
template <typename Fn>
Fn chooseKernel(Fn baseline, Fn avx2) {
    return cpuHasAvx2() ? avx2 : baseline;
}
