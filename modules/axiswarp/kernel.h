// Sampled interpolating kernels: a half-width and the kernel's values at evenly spaced
// distances from 0 to the half-width.
#pragma once

#include <cstdint>
#include <optional>

#include "host_interface.h"
#include "host_vector.h"

namespace axiswarp {

struct Kernel {
    double halfWidth = 0;
    int32_t numSamples = 0;
    HostVector<double> samples;
    int32_t numTaps = 0;  // ceiling of 2 * halfWidth
    double scale = 0;     // sample positions per unit of distance
};

using KernelList = HostVector<std::optional<Kernel>>;

// A two-element cell {halfWidth > 0, at least two double samples}.
bool isKernelSpec(const qlArray* c);

// The kernel c describes, or none (nearest neighbour) when c is not a kernel description or
// its half-width is infinite.
std::optional<Kernel> makeKernel(const qlArray* c);

// One kernel or none per transform dimension of A, from the K field.
KernelList makeKernelList(int32_t count, const qlArray* K);

// The kernel's weight at distance d from the tap, -h < d <= h assumed: linear interpolation
// between the two nearest samples. The one formula of every path, so they agree to the bit.
inline double kernelWeight(const Kernel& k, double d) {
    const double t = (d < 0 ? -d : d) * k.scale;
    // t < numSamples - 1 is exactly "truncated t < numSamples - 1", and keeps a NaN or
    // infinite t (from an extreme scale) away from the integer conversion.
    if (!(t < k.numSamples - 1)) return k.samples[static_cast<size_t>(k.numSamples - 1)];
    const auto m = static_cast<int32_t>(t);
    const double f = t - m;
    return (1 - f) * k.samples[static_cast<size_t>(m)] + f * k.samples[static_cast<size_t>(m) + 1];
}

}  // namespace axiswarp
