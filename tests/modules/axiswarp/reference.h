// A plain resampler written from the definitions, for comparison with the module: for every
// element of B, the sum over all combinations of taps of the product of their per-dimension
// weights times the gathered value, with no separable reduction and no shared state.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace warptest {

struct KernelDesc {
    double halfWidth;
    std::vector<double> samples;
};

struct Problem {
    std::vector<int32_t> sizeA;
    std::vector<int32_t> axesA;  // 1-based
    std::vector<int32_t> sizeB;
    std::vector<int32_t> axesB;        // 1-based
    std::vector<double> aReal, aImag;  // aImag empty when A is real
    std::vector<double> m;             // B's transform sizes, then one coordinate per transform dimension of A
    std::vector<int32_t> fDims;        // empty: no fill values
    std::vector<double> fReal, fImag;  // fImag empty when F is real
    std::string pad;
    std::vector<std::optional<KernelDesc>> kernels;  // per transform dimension of A
};

struct Sample {
    double real = 0, imag = 0;
    double magnitude = 0;  // sum of |weight * value| over the taps, for a rounding tolerance
};

// One value per element of B, column-major.
std::vector<Sample> referenceResample(const Problem& p);

}  // namespace warptest
