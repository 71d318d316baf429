/*
 * Computes the expected result of a resampling, one element of B at a time. The element's linear
 * index is split into a location among the transform sizes and its slice numbers; these pick the
 * coordinates and the fill value. A location out of bounds takes the fill value. Otherwise tapsOf
 * lists the padded indices and weights for each transform dimension, and a counter walks through
 * their combinations, adding weight times value.
 */
#include "reference.h"

#include <cmath>
#include <cstdlib>

namespace warptest {

namespace {

// An empty list gives 1 and a zero size gives 0, so a B without dimensions has one element and an
// empty B none.
int64_t product(const std::vector<int32_t>& v) {
    int64_t n = 1;
    for (int32_t s : v) n *= s;
    return n;
}

bool contains(const std::vector<int32_t>& v, int32_t x) {
    for (int32_t y : v)
        if (y == x) return true;
    return false;
}

// Padding written out case by case: -1 is the fill value.
int64_t padded(int64_t j, int64_t n, const std::string& pad) {
    if (n <= 0) return -1;
    if (pad == "fill") return j >= 0 && j < n ? j : -1;
    if (pad == "bound" || pad == "replicate") return j < 0 ? 0 : j >= n ? n - 1 : j;
    // The remainder of a negative j is negative or zero in C++, so n is added and the remainder
    // taken again: j = -1 with n = 4 gives 3.
    if (pad == "circular") return ((j % n) + n) % n;
    const int64_t period = 2 * n;  // symmetric: the edge sample repeated
    const int64_t t = ((j % period) + period) % period;
    // With n = 4, j = 4 folds back to 3, and j = -1 becomes t = 7 and then 0.
    return t < n ? t : period - 1 - t;
}

struct Tap {
    int64_t index;  // after padding
    double weight;
};

std::vector<Tap> tapsOf(double x, int64_t n, const std::optional<KernelDesc>& k, const std::string& pad) {
    std::vector<Tap> taps;
    if (!k) {
        const double r = x >= 0 ? std::floor(x + 0.5) : std::ceil(x - 0.5);
        taps.push_back({padded(static_cast<int64_t>(r), n, pad), 1.0});
        return taps;
    }
    const double h = k->halfWidth;
    // For h = 2 and x = 3.25 there are four taps, from ceil(1.25) = 2 to 5. For h = 0.4 there is
    // one tap, which may lie outside the support and then keeps weight 0.
    const auto count = static_cast<int64_t>(std::ceil(2 * h));
    const auto first = static_cast<int64_t>(std::ceil(x - h));
    const auto samples = static_cast<int64_t>(k->samples.size());
    for (int64_t j = 0; j < count; ++j) {
        const double d = x - static_cast<double>(first + j);
        double w = 0;
        if (d > -h && d <= h) {
            // The kernel at |d|, linear between the samples at i * h / (samples - 1).
            const double position = std::fabs(d) * static_cast<double>(samples - 1) / h;
            const auto below = static_cast<int64_t>(position);
            // At |d| = h the position is the last sample, which has no neighbour above it to
            // interpolate with.
            if (below >= samples - 1) {
                w = k->samples.back();
            } else {
                const double f = position - static_cast<double>(below);
                w = (1 - f) * k->samples[below] + f * k->samples[below + 1];
            }
        }
        taps.push_back({padded(first + j, n, pad), w});
    }
    return taps;
}

}  // namespace

std::vector<Sample> referenceResample(const Problem& p) {
    const int64_t count = product(p.sizeB);
    std::vector<Sample> out(static_cast<size_t>(count));
    const size_t numTransformA = p.axesA.size();
    std::vector<int32_t> otherA, otherB;  // 0-based dimension numbers, increasing
    for (int32_t d = 0; d < static_cast<int32_t>(p.sizeA.size()); ++d)
        if (!contains(p.axesA, d + 1)) otherA.push_back(d);
    for (int32_t d = 0; d < static_cast<int32_t>(p.sizeB.size()); ++d)
        if (!contains(p.axesB, d + 1)) otherB.push_back(d);
    int64_t transformCountB = 1;
    for (int32_t axis : p.axesB) transformCountB *= p.sizeB[axis - 1];

    for (int64_t e = 0; e < count; ++e) {
        std::vector<int64_t> sub(p.sizeB.size());
        int64_t rest = e;
        for (size_t d = 0; d < p.sizeB.size(); ++d) {
            sub[d] = rest % p.sizeB[d];
            rest /= p.sizeB[d];
        }
        // Location among B's transform sizes (in AXES_B order), and the slice numbers.
        int64_t location = 0, scale = 1;
        for (int32_t axis : p.axesB) {
            location += sub[axis - 1] * scale;
            scale *= p.sizeB[axis - 1];
        }
        std::vector<int64_t> slice;
        for (int32_t d : otherB) slice.push_back(sub[d]);

        Sample fill;
        if (!p.fDims.empty()) {
            int64_t f = 0, stride = 1;
            for (size_t k = 0; k < p.fDims.size(); ++k) {
                // A size of 1 in F holds for the whole extent of B's dimension. The test also
                // keeps a 1 x 1 F from reading past the end of slice when B has fewer than two
                // other dimensions.
                if (p.fDims[k] != 1) f += slice[k] * stride;
                stride *= p.fDims[k];
            }
            fill.real = p.fReal[f];
            if (!p.fImag.empty()) fill.imag = p.fImag[f];
        }

        std::vector<double> x(numTransformA);
        bool inside = true;
        for (size_t i = 0; i < numTransformA; ++i) {
            x[i] = p.m[location + static_cast<int64_t>(i) * transformCountB] - 1;
            const int64_t n = p.sizeA[p.axesA[i] - 1];
            const bool bounded = p.pad == "fill" || p.pad == "bound";
            // With "fill" and a kernel of h = 2 on n = 5 samples, 0-based x from -2 up to but not
            // including 6 is summed, and taps off A take the fill value. Otherwise the margin is
            // half a sample.
            const double h = p.kernels[i] && p.pad == "fill" ? p.kernels[i]->halfWidth : 0.5;
            if (std::isnan(x[i])) inside = false;
            if (bounded && (n < 1 || x[i] < -h || x[i] >= n - 1 + h)) inside = false;
        }
        Sample& result = out[e];
        if (!inside) {
            result = fill;
            continue;
        }
        std::vector<std::vector<Tap>> taps;
        for (size_t i = 0; i < numTransformA; ++i)
            taps.push_back(tapsOf(x[i], p.sizeA[p.axesA[i] - 1], p.kernels[i], p.pad));

        // Every combination of taps, the first dimension's fastest.
        std::vector<size_t> pick(numTransformA, 0);
        // Without transform dimensions pick is empty, so the body runs once with weight 1 and
        // takes the slice's single value.
        while (true) {
            double weight = 1;
            bool useFill = false;
            std::vector<int64_t> subA(p.sizeA.size(), 0);
            for (size_t i = 0; i < numTransformA; ++i) {
                const Tap& t = taps[i][pick[i]];
                weight *= t.weight;
                if (t.index < 0) useFill = true;
                else subA[p.axesA[i] - 1] = t.index;
            }
            // Further other dimensions of B have no counterpart in A, so the same slice of A
            // repeats along them.
            for (size_t k = 0; k < otherA.size(); ++k) subA[otherA[k]] = k < slice.size() ? slice[k] : 0;
            double re = fill.real, im = fill.imag;
            if (!useFill) {
                int64_t a = 0, stride = 1;
                for (size_t d = 0; d < p.sizeA.size(); ++d) {
                    a += subA[d] * stride;
                    stride *= p.sizeA[d];
                }
                re = p.aReal[a];
                im = p.aImag.empty() ? 0 : p.aImag[a];
            }
            result.real += weight * re;
            result.imag += weight * im;
            result.magnitude += std::fabs(weight) * (std::fabs(re) + std::fabs(im));
            size_t i = 0;
            while (i < numTransformA && ++pick[i] == taps[i].size()) pick[i++] = 0;
            if (i == numTransformA) break;
        }
        // A complex F brings in an imaginary part through taps on the fill value; with a real A it
        // is dropped.
        if (p.aImag.empty()) result.imag = 0;
    }
    return out;
}

}  // namespace warptest
