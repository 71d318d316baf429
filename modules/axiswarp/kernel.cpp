/*
 * Turns cell-array descriptions of interpolating kernels into sampled kernels that own their
 * values. makeKernelList decides whether K is one description for all dimensions or a list, and
 * passes each to makeKernel, which reads no half-width or samples until isKernelSpec accepts them.
 * A refused description yields an empty entry, meaning nearest neighbour, rather than an error.
 */
#include "kernel.h"

#include <cmath>
#include <limits>

#include "errors.h"
#include "module_error.h"

namespace axiswarp {

namespace {

int32_t elementCount(const qlArray* a) { return qlGetNumberOfElements(a); }

// A missing cell element is no double; a sparse part holds fewer values than its element
// count, so reading it as samples would run past its data.
bool isFullDoublePart(const qlArray* part) {
    return part != nullptr && qlGetClassID(part) == qlDOUBLE_CLASS && !qlIsSparse(part);
}

}  // namespace

bool isKernelSpec(const qlArray* c) {
    if (qlGetClassID(c) != qlCELL_CLASS) return false;
    if (elementCount(c) != 2) return false;
    const qlArray* halfWidth = qlGetCell(c, 0);
    const qlArray* samples = qlGetCell(c, 1);
    if (!isFullDoublePart(halfWidth) || !isFullDoublePart(samples)) return false;
    if (elementCount(halfWidth) != 1) return false;
    // Negated so that a NaN half-width is refused along with zero and negative ones.
    if (!(qlGetScalar(halfWidth) > 0)) return false;
    return elementCount(samples) >= 2;
}

std::optional<Kernel> makeKernel(const qlArray* c) {
    if (c == nullptr || !isKernelSpec(c)) return std::nullopt;
    const double halfWidth = qlGetScalar(qlGetCell(c, 0));
    if (std::isinf(halfWidth)) return std::nullopt;  // no usable tap count: nearest neighbour
    const double taps = std::ceil(2 * halfWidth);
    // Tested before the cast below, since converting an out-of-range double to int32_t is
    // undefined.
    if (taps > std::numeric_limits<int32_t>::max())
        raiseError(KERNEL_TOO_WIDE, "A kernel's half-width gives more taps than 32-bit counts can hold.");
    const qlArray* samples = qlGetCell(c, 1);
    Kernel k;
    k.halfWidth = halfWidth;
    k.numSamples = elementCount(samples);
    const double* values = qlGetPr(samples);
    k.samples.assign(values, values + k.numSamples);
    k.numTaps = static_cast<int32_t>(taps);
    // Five samples over a half-width of 2 give a scale of 2, so distance 0.75 lands at 1.5, midway
    // between samples 1 and 2.
    k.scale = (k.numSamples - 1) / halfWidth;
    return k;
}

KernelList makeKernelList(int32_t count, const qlArray* K) {
    const int32_t n = elementCount(K);
    if (n != 0 && qlGetClassID(K) != qlCELL_CLASS)
        raiseError("Images:axiswarp:inputKMustBeEmptyOrCellArray",
                   "K (interpolating kernel array) should be either empty or a cell array.");
    const qlArray* shared = nullptr;
    // A two-element K is shared only if its parts are full doubles; two nested cells form a list.
    if (n == 1) shared = qlGetCell(K, 0);
    else if (n == 0 || isKernelSpec(K)) shared = K;
    if (shared == nullptr && n != 1 && n < count)
        raiseError(TOO_FEW_KERNELS, "K must have one element per transform dimension of A.");
    KernelList kernels;
    kernels.reserve(static_cast<size_t>(count));
    // With n == 1 the sole element serves every dimension even when null, so index i never runs
    // past it.
    for (int32_t i = 0; i < count; ++i)
        kernels.push_back(makeKernel(shared != nullptr || n == 1 ? shared : qlGetCell(K, i)));
    return kernels;
}

}  // namespace axiswarp
