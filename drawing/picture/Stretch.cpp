#include "Stretch.h"

#include "ParallelRows.h"
#include "PictureRegion.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace doodle {
namespace {

// Weights in exact fractions of WEIGHT_ONE rounded, the rounding's remainder given to the
// largest so that a flat area stays exactly flat. Every tap lies inside the source, also
// those of weight 0: near the end the taps start earlier and the weights later.
void addOutput(AxisWeights& axis, int source, int first, const std::vector<double>& fractions) {
    const int shift = std::max(0, first + axis.perOutput - source);
    axis.first.push_back(first - shift);
    std::vector<std::uint32_t> fixed(static_cast<std::size_t>(axis.perOutput), 0);
    std::int64_t sum = 0;
    for (std::size_t k = 0; k < fractions.size(); ++k) {
        std::uint32_t& weight = fixed[k + std::size_t(shift)];
        weight = static_cast<std::uint32_t>(std::lround(fractions[k] * WEIGHT_ONE));
        sum += weight;
    }
    const auto largest = std::max_element(fixed.begin(), fixed.end());
    *largest = static_cast<std::uint32_t>(std::int64_t{*largest} + WEIGHT_ONE - sum);
    axis.weights.insert(axis.weights.end(), fixed.begin(), fixed.end());
}

// Shrinking: output i covers [i * source, (i + 1) * source) in units of 1 / output of a
// source pixel, and takes each source pixel by its share of that span.
AxisWeights areaWeights(int source, int output) {
    std::vector<int> firsts;
    std::vector<std::vector<double>> shares;
    for (int i = 0; i < output; ++i) {
        const std::int64_t begin = std::int64_t{i} * source, end = begin + source;
        const int first = static_cast<int>(begin / output);
        std::vector<double>& fractions = shares.emplace_back();
        for (std::int64_t j = first; j * output < end; ++j) {
            const std::int64_t overlap = std::min(end, (j + 1) * output) - std::max(begin, j * output);
            fractions.push_back(double(overlap) / double(source));
        }
        firsts.push_back(first);
    }
    AxisWeights axis;
    for (const auto& fractions : shares) axis.perOutput = std::max(axis.perOutput, int(fractions.size()));
    for (std::size_t i = 0; i < shares.size(); ++i) addOutput(axis, source, firsts[i], shares[i]);
    return axis;
}

// Growing: each output pixel's centre lies between two source centres and takes both by
// nearness; at the edges the outermost pixel stands for what lies beyond.
AxisWeights linearWeights(int source, int output) {
    AxisWeights axis;
    axis.perOutput = std::min(2, source);
    for (int i = 0; i < output; ++i) {
        const double centre = (i + 0.5) * source / output - 0.5;
        const int left = static_cast<int>(std::floor(centre));
        const double share = centre - left;
        if (left < 0) addOutput(axis, source, 0, {1.0});
        else if (left >= source - 1) addOutput(axis, source, source - 1, {1.0});
        else addOutput(axis, source, left, {1.0 - share, share});
    }
    return axis;
}

// One source row resampled along x, unrounded (each value below 255 * WEIGHT_ONE).
void resampleRow(const std::uint8_t* row, const AxisWeights& x, std::uint32_t* out) {
    const int taps = x.perOutput;
    const std::size_t outputs = x.first.size();
    for (std::size_t i = 0; i < outputs; ++i) {
        const std::uint8_t* p = row + bytesOfRow(x.first[i]);
        const std::uint32_t* w = x.weights.data() + i * std::size_t(taps);
        std::uint32_t r = 0, g = 0, b = 0;
        for (int k = 0; k < taps; ++k, p += 3) {
            r += w[k] * p[0];
            g += w[k] * p[1];
            b += w[k] * p[2];
        }
        out[3 * i] = r;
        out[3 * i + 1] = g;
        out[3 * i + 2] = b;
    }
}

}  // namespace

Bitmap smoothStretch(const Bitmap& picture, int width, int height) {
    AxisWeights x = smoothWeights(picture.width(), width);
    AxisWeights y = smoothWeights(picture.height(), height);
    Bitmap result(width, height, Bitmap::Unfilled{});
    const std::size_t values = bytesOfRow(width);
    forRowBlocks(height, std::int64_t{width} * height, [&](int firstRow, int endRow) {
        std::vector<std::uint32_t> across(values), sum(values);
        for (int j = firstRow; j < endRow; ++j) {
            std::fill(sum.begin(), sum.end(), 0u);
            for (int k = 0; k < y.perOutput; ++k) {
                const std::uint32_t weight = y.weights[std::size_t(j) * std::size_t(y.perOutput) + std::size_t(k)];
                if (weight == 0) continue;
                resampleRow(picture.row(y.first[std::size_t(j)] + k), x, across.data());
                for (std::size_t v = 0; v < values; ++v) sum[v] += weight * across[v];
            }
            // Both passes' weights are WEIGHT_ONE in sum: one rounding for the two of them.
            std::uint8_t* out = result.row(j);
            for (std::size_t v = 0; v < values; ++v)
                out[v] = static_cast<std::uint8_t>((sum[v] + (1u << (2 * WEIGHT_BITS - 1))) >> (2 * WEIGHT_BITS));
        }
    });
    return result;
}

// The means of the halving below, sixteen bytes at a time in 16-bit lanes where the processor
// has them; returns how many bytes it did (the rest are left to the plain loop).
inline int meansOf16(const std::uint8_t* u, const std::uint8_t* l, int bytes, std::uint8_t* means) {
    int v = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), two = _mm_set1_epi16(2);
    auto load = [](const std::uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
    for (; v + 16 <= bytes; v += 16) {
        const __m128i a = load(u + v), b = load(l + v), c = load(u + v + 3), d = load(l + v + 3);
        auto sum = [&](auto unpack) {
            const __m128i s = _mm_add_epi16(_mm_add_epi16(unpack(a, zero), unpack(b, zero)),
                                            _mm_add_epi16(unpack(c, zero), unpack(d, zero)));
            return _mm_srli_epi16(_mm_add_epi16(s, two), 2);
        };
        const __m128i low = sum([](__m128i x, __m128i z) { return _mm_unpacklo_epi8(x, z); });
        const __m128i high = sum([](__m128i x, __m128i z) { return _mm_unpackhi_epi8(x, z); });
        _mm_storeu_si128(reinterpret_cast<__m128i*>(means + v), _mm_packus_epi16(low, high));
    }
#else
    (void)u, (void)l, (void)bytes, (void)means;
#endif
    return v;
}

// Each output byte the rounded mean of a 2 x 2 block: what the smooth weights give for exact
// halving (weights of one half, a single rounding). A row pair goes in chunks that stay in the
// first-level cache: every byte's mean with its right-hand pixel neighbour and the two rows'
// (a plain loop a vectoriser handles), then every other pixel of those kept, moved as four-byte
// words whose spill the next pixel overwrites.
Bitmap halved(const Bitmap& picture) {
    constexpr int Chunk = 64;  // output pixels
    const int width = picture.width() / 2, height = picture.height() / 2;
    Bitmap result(width, height, Bitmap::Unfilled{});
    forRowBlocks(height, std::int64_t{width} * height, [&](int firstRow, int endRow) {
        std::uint8_t means[6 * Chunk];
        for (int j = firstRow; j < endRow; ++j) {
            const std::uint8_t* upper = picture.row(2 * j);
            const std::uint8_t* lower = picture.row(2 * j + 1);
            std::uint8_t* out = result.row(j);
            for (int i0 = 0; i0 < width; i0 += Chunk) {
                const int count = std::min(Chunk, width - i0);
                const std::uint8_t* u = upper + 6 * std::size_t(i0);
                const std::uint8_t* l = lower + 6 * std::size_t(i0);
                const int bytes = 6 * count - 3;
                for (int v = meansOf16(u, l, bytes, means); v < bytes; ++v)
                    means[v] = std::uint8_t((u[v] + l[v] + u[v + 3] + l[v + 3] + 2) >> 2);
                std::uint8_t* o = out + 3 * std::size_t(i0);
                for (int i = 0; i + 1 < count; ++i) std::memcpy(o + 3 * i, means + 6 * i, 4);
                std::memcpy(o + 3 * (count - 1), means + 6 * (count - 1), 3);
            }
        }
    });
    return result;
}

namespace {

// Output i takes source pixel floor((i + 1/2) * source / output), the one under its centre.
std::vector<int> nearestIndices(int source, int output) {
    std::vector<int> indices(static_cast<std::size_t>(output));
    for (int i = 0; i < output; ++i)
        indices[std::size_t(i)] = static_cast<int>((std::int64_t{2} * i + 1) * source / (std::int64_t{2} * output));
    return indices;
}

Bitmap nearestStretch(const Bitmap& picture, int width, int height) {
    const std::vector<int> columns = nearestIndices(picture.width(), width);
    const std::vector<int> rows = nearestIndices(picture.height(), height);
    Bitmap result(width, height, Bitmap::Unfilled{});
    forRowBlocks(height, std::int64_t{width} * height, [&](int firstRow, int endRow) {
        for (int j = firstRow; j < endRow; ++j) {
            std::uint8_t* out = result.row(j);
            if (j > firstRow && rows[std::size_t(j)] == rows[std::size_t(j) - 1]) {
                std::memcpy(out, result.row(j - 1), bytesOfRow(width));
                continue;
            }
            const std::uint8_t* in = picture.row(rows[std::size_t(j)]);
            for (int i = 0; i < width; ++i, out += 3) std::memcpy(out, in + bytesOfRow(columns[std::size_t(i)]), 3);
        }
    });
    return result;
}

}  // namespace

AxisWeights smoothWeights(int sourceSize, int outputSize) {
    return outputSize < sourceSize ? areaWeights(sourceSize, outputSize) : linearWeights(sourceSize, outputSize);
}

Bitmap stretched(const Bitmap& picture, int width, int height, StretchFilter filter) {
    if (picture.isEmpty()) return Bitmap(width, height);
    if (filter == StretchFilter::nearest) return nearestStretch(picture, width, height);
    const bool halving = width * 2 == picture.width() && height * 2 == picture.height();
    return halving ? halved(picture) : smoothStretch(picture, width, height);
}

}  // namespace doodle
