// The strips of the line path: many lines of one image filtered side by side, each step one
// contiguous row, compiled for the baseline and for AVX2.
#pragma once

#include <algorithm>
#include <cstdint>

#include "cpu_dispatch.h"
#include "element_class.h"
#include "errors.h"
#include "flat_line.h"
#include "host_buffer.h"

namespace line_strips {

// One window step of the block scans, a row of `width` elements at a time: a row of b where
// b beats a (larger for dilation, smaller for erosion), else a's.
template <typename T, bool Dilate>
[[gnu::always_inline]] inline void pickRows(const T* __restrict a, const T* __restrict b, T* __restrict to,
                                            int32_t width) {
#pragma GCC ivdep
    for (int32_t c = 0; c < width; ++c) to[c] = Dilate ? (b[c] > a[c] ? b[c] : a[c]) : (b[c] < a[c] ? b[c] : a[c]);
}

// The windowed filter of `width` lines side by side: element c of row k of the source is
// element k of line c, so every step below is one contiguous row. Rows n .. P-1 are pad. Each
// line is cut into blocks of L, scanned forward and backward within each block, and output
// row k is the merge of forward row k + shift + L - 1 and backward row k + shift (pad where
// those lie outside 0 .. P-1): a constant number of steps per element, whatever L is.
struct StripGeometry {
    int32_t width;   // lines side by side
    int32_t n;       // elements per line
    int32_t P;       // n rounded up to a multiple of L
    int32_t L;
    int64_t shift;
};

template <typename T, bool Dilate>
[[gnu::always_inline]] inline void stripFilterBody(const T* source, int64_t sourceStride, T* destination,
                                                   int64_t destinationStride, const StripGeometry& g, const T* padRow,
                                                   T* forward, T* backward) {
    const int32_t S = g.width;
    auto row = [&](int64_t k) { return k < g.n ? source + k * sourceStride : padRow; };
    for (int64_t k = 0; k < g.P; ++k) {
        T* f = forward + k * S;
        if (k % g.L == 0)
            std::copy(row(k), row(k) + S, f);
        else
            pickRows<T, Dilate>(f - S, row(k), f, S);
    }
    for (int64_t k = g.P - 1; k >= 0; --k) {
        T* b = backward + k * S;
        if ((k + 1) % g.L == 0)
            std::copy(row(k), row(k) + S, b);
        else
            pickRows<T, Dilate>(b + S, row(k), b, S);
    }
    for (int64_t k = 0; k < g.n; ++k) {
        const int64_t lo = k + g.shift;
        const int64_t hi = lo + g.L - 1;
        const T* last = hi >= 0 && hi < g.P ? forward + hi * S : padRow;
        const T* first = lo >= 0 && lo < g.P ? backward + lo * S : padRow;
        pickRows<T, Dilate>(last, first, destination + k * destinationStride, S);
    }
}

template <typename T>
using StripFilter = void (*)(const T*, int64_t, T*, int64_t, const StripGeometry&, const T*, T*, T*);

template <typename T, bool Dilate>
void stripFilterBaseline(const T* source, int64_t sourceStride, T* destination, int64_t destinationStride,
                         const StripGeometry& g, const T* padRow, T* forward, T* backward) {
    stripFilterBody<T, Dilate>(source, sourceStride, destination, destinationStride, g, padRow, forward, backward);
}

template <typename T, bool Dilate>
[[gnu::target("avx2")]] void stripFilterAvx2(const T* source, int64_t sourceStride, T* destination,
                                             int64_t destinationStride, const StripGeometry& g, const T* padRow,
                                             T* forward, T* backward) {
    stripFilterBody<T, Dilate>(source, sourceStride, destination, destinationStride, g, padRow, forward, backward);
}

// Lines longer than the index range once padded to a multiple of L cannot be buffered.
inline int32_t paddedLength(int32_t n, int32_t L) {
    const int64_t P = (int64_t{n} + L - 1) / L * L;
    if (P > INT32_MAX)
        raiseError("Images:dilerode:sizeTooLarge", "Image and neighborhood sizes exceed the 32-bit index range.");
    return static_cast<int32_t>(P);
}

// Lines side by side per strip: the forward and backward rows of a strip stay in the
// second-level cache.
template <typename T>
int32_t stripWidth(int32_t P, int64_t available) {
    const int64_t budget = int64_t{128 * 1024} / (int64_t{P} * static_cast<int64_t>(sizeof(T)));
    return static_cast<int32_t>(std::clamp<int64_t>(std::min(budget, available), 1, std::max<int64_t>(1, available)));
}

// Lines along the first dimension are contiguous, one after another: `count` of them from
// `lines` go transposed into `rows` (element k of line j to rows[k * count + j]) and back.
template <typename T>
void transposeIn(const T* lines, T* rows, int32_t n, int32_t count) {
    for (int32_t j = 0; j < count; ++j)
        for (int32_t k = 0; k < n; ++k) rows[int64_t{k} * count + j] = lines[int64_t{j} * n + k];
}

template <typename T>
void transposeOut(const T* rows, T* lines, int32_t n, int32_t count) {
    for (int32_t j = 0; j < count; ++j)
        for (int32_t k = 0; k < n; ++k) lines[int64_t{j} * n + k] = rows[int64_t{k} * count + j];
}

}  // namespace line_strips

// Flat dilation or erosion of the data of an image (numDims, dims) by the run of L along d with
// e elements before the centre, from in to out (different blocks): the windowed maximum over
// positions k + e - L + 1 .. k + e of each line (dilation) or minimum over k - e .. k - e + L - 1
// (erosion), positions outside the line counting as the class's identity.
template <typename T, bool Dilate>
void lineFilterData(const T* in, T* out, int32_t numDims, const int32_t* dims, int32_t d, int32_t L, int32_t e) {
    int32_t before, n, after;
    split_dims(numDims, dims, d, &before, &n, &after);
    if (int64_t{before} * n * after == 0) return;
    const int32_t P = line_strips::paddedLength(n, L);
    const T pad = Dilate ? dilationIdentity<T>() : erosionIdentity<T>();
    const int64_t shift = Dilate ? int64_t{e} - L + 1 : -int64_t{e};
    // Along the first dimension the lines are transposed in groups; along a higher one the
    // lines of a slab already lie side by side, `before` elements per row.
    const bool contiguous = before == 1;
    const int32_t S = line_strips::stripWidth<T>(P, contiguous ? after : before);
    const size_t stripSize = static_cast<size_t>(S) * static_cast<size_t>(P);
    HostBuffer<T> forward = makeHostBuffer<T>(stripSize, OUT_OF_MEMORY_ID);
    HostBuffer<T> backward = makeHostBuffer<T>(stripSize, OUT_OF_MEMORY_ID);
    HostBuffer<T> padRow = makeHostBuffer<T>(static_cast<size_t>(S), OUT_OF_MEMORY_ID);
    std::fill(padRow.get(), padRow.get() + S, pad);
    using namespace line_strips;
    const StripFilter<T> filter =
        chooseKernel<StripFilter<T>>(stripFilterBaseline<T, Dilate>, stripFilterAvx2<T, Dilate>);

    if (contiguous) {
        const size_t transposedSize = static_cast<size_t>(S) * static_cast<size_t>(n);
        HostBuffer<T> rowsIn = makeHostBuffer<T>(transposedSize, OUT_OF_MEMORY_ID);
        HostBuffer<T> rowsOut = makeHostBuffer<T>(transposedSize, OUT_OF_MEMORY_ID);
        for (int64_t a = 0; a < after; a += S) {
            const auto count = static_cast<int32_t>(std::min<int64_t>(S, after - a));
            const StripGeometry g{count, n, P, L, shift};
            transposeIn(in + a * n, rowsIn.get(), n, count);
            filter(rowsIn.get(), count, rowsOut.get(), count, g, padRow.get(), forward.get(), backward.get());
            transposeOut(rowsOut.get(), out + a * n, n, count);
        }
        return;
    }
    const int64_t slab = int64_t{before} * n;
    for (int64_t a = 0; a < after; ++a) {
        for (int64_t b = 0; b < before; b += S) {
            const auto count = static_cast<int32_t>(std::min<int64_t>(S, before - b));
            const StripGeometry g{count, n, P, L, shift};
            const int64_t start = a * slab + b;
            filter(in + start, before, out + start, before, g, padRow.get(), forward.get(), backward.get());
        }
    }
}


