// The strips of the line path: many lines of one image filtered side by side, each step one
// contiguous row; the kernel file morphology_kernels.cpp builds the strip filter for the
// baseline and for AVX2.
#pragma once

#include <emmintrin.h>

#include <algorithm>
#include <cstdint>

#include "errors.h"
#include "gray_flat_line.h"
#include "host_buffer.h"
#include "identities.h"
#include "parallel_for.h"
#include "morphology_kernels.h"

namespace gray_flat_line_strips {

// One window step of the block scans, a row of `width` elements at a time: a row of b where
// b beats a (larger for dilation, smaller for erosion), else a's.
template <typename T, bool Dilate>
[[gnu::always_inline]] inline void pickRows(const T* __restrict a, const T* __restrict b, T* __restrict to,
                                            int32_t width) {
#pragma GCC ivdep
    for (int32_t c = 0; c < width; ++c) to[c] = Dilate ? (b[c] > a[c] ? b[c] : a[c]) : (b[c] < a[c] ? b[c] : a[c]);
}

template <typename T>
[[gnu::always_inline]] inline void copyRow(const T* __restrict from, T* __restrict to, int32_t width) {
    for (int32_t c = 0; c < width; ++c) to[c] = from[c];
}

// The windowed filter of `width` lines side by side: element c of row k of the source is
// element k of line c, so every step below is one contiguous row. Rows n .. P-1 are pad. Each
// line is cut into blocks of L, scanned forward and backward within each block, and output
// row k is the merge of forward row k + shift + L - 1 and backward row k + shift (pad where
// those lie outside 0 .. P-1): a constant number of steps per element, whatever L is. Those
// two rows lie in one block or in two neighbouring ones, and the blocks needed only move
// forward, so the scans of two blocks are kept (2 L rows each way), whatever n is.
template <typename T, bool Dilate>
[[gnu::always_inline]] inline void stripFilterBody(const T* source, int64_t sourceStride, T* destination,
                                                   int64_t destinationStride, const StripGeometry& g, const T* padRow,
                                                   T* forward, T* backward) {
    const int32_t S = g.width;
    const int64_t L = g.L;
    auto row = [&](int64_t k) { return k < g.n ? source + k * sourceStride : padRow; };
    auto scanRow = [&](T* scans, int64_t k) { return scans + ((k / L) % 2 * L + k % L) * S; };
    auto scanBlock = [&](int64_t t) {
        for (int64_t k = t * L; k < (t + 1) * L; ++k) {
            T* f = scanRow(forward, k);
            if (k % L == 0) copyRow(row(k), f, S);
            else pickRows<T, Dilate>(f - S, row(k), f, S);
        }
        for (int64_t k = (t + 1) * L - 1; k >= t * L; --k) {
            T* b = scanRow(backward, k);
            if ((k + 1) % L == 0) copyRow(row(k), b, S);
            else pickRows<T, Dilate>(b + S, row(k), b, S);
        }
    };
    int64_t scanned = -1;  // the last block scanned
    for (int64_t k = 0; k < g.n; ++k) {
        const int64_t lo = k + g.shift;
        const int64_t hi = lo + L - 1;
        const bool hasLo = lo >= 0 && lo < g.P;
        const bool hasHi = hi >= 0 && hi < g.P;
        if (hasLo || hasHi) {
            const int64_t first = hasLo ? lo / L : hi / L;
            const int64_t last = hasHi ? hi / L : lo / L;
            for (int64_t t = scanned + 1 > first ? scanned + 1 : first; t <= last; ++t) scanBlock(t);
            scanned = scanned > last ? scanned : last;
        }
        const T* up = hasHi ? scanRow(forward, hi) : padRow;
        const T* down = hasLo ? scanRow(backward, lo) : padRow;
        pickRows<T, Dilate>(up, down, destination + k * destinationStride, S);
    }
}

// Lines longer than the index range once padded to a multiple of L cannot be buffered.
inline int32_t paddedLength(int32_t n, int32_t L) {
    const int64_t P = (int64_t{n} + L - 1) / L * L;
    if (P > INT32_MAX)
        raiseError("Images:dilerode:sizeTooLarge", "Image and neighborhood sizes exceed the 32-bit index range.");
    return static_cast<int32_t>(P);
}

// Lines side by side per strip: the scans of two blocks each way stay in the second-level
// cache, and rows are whole cache lines where there are lines enough.
template <typename T>
int32_t stripWidth(int32_t L, int64_t available) {
    constexpr int64_t LINE = 64 / sizeof(T) > 0 ? 64 / sizeof(T) : 1;
    int64_t width = int64_t{192 * 1024} / (4 * int64_t{L} * static_cast<int64_t>(sizeof(T)));
    if (width >= LINE) width -= width % LINE;
    return static_cast<int32_t>(std::clamp<int64_t>(width, 1, std::max<int64_t>(1, available)));
}

// A whole 16 x 16 tile of bytes through vector registers.
inline void transposeBytes16(const uint8_t* from, int64_t fromStride, uint8_t* to, int64_t toStride) {
    __m128i a[16], b[16];
    for (int i = 0; i < 16; ++i) a[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i * fromStride));
    // Four rounds of interleaving rows i and i + 8 move element (r, c) to (c, r).
    for (int round = 0; round < 4; ++round) {
        for (int i = 0; i < 8; ++i) {
            b[2 * i] = _mm_unpacklo_epi8(a[i], a[i + 8]);
            b[2 * i + 1] = _mm_unpackhi_epi8(a[i], a[i + 8]);
        }
        for (int i = 0; i < 16; ++i) a[i] = b[i];
    }
    for (int i = 0; i < 16; ++i) _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i * toStride), a[i]);
}

// The lines' copies between the image and the strips: to[c * toStride + r] =
// from[r * fromStride + c] for r < height, c < width, in tiles of 16 x 16 that stay in the
// first-level cache.
template <typename T>
void strided_copy(const T* from, int64_t fromStride, T* to, int64_t toStride, int32_t height, int32_t width) {
    constexpr int32_t TILE = 16;
    for (int32_t r0 = 0; r0 < height; r0 += TILE) {
        for (int32_t c0 = 0; c0 < width; c0 += TILE) {
            const int32_t r1 = std::min(height, r0 + TILE);
            const int32_t c1 = std::min(width, c0 + TILE);
            if constexpr (sizeof(T) == 1) {
                if (r1 - r0 == TILE && c1 - c0 == TILE) {
                    transposeBytes16(reinterpret_cast<const uint8_t*>(from + r0 * fromStride + c0), fromStride,
                                     reinterpret_cast<uint8_t*>(to + c0 * toStride + r0), toStride);
                    continue;
                }
            }
            for (int32_t r = r0; r < r1; ++r)
                for (int32_t c = c0; c < c1; ++c) to[c * toStride + r] = from[r * fromStride + c];
        }
    }
}

}  // namespace gray_flat_line_strips

// Flat dilation or erosion of the data of an image (numDims, dims) by the run of L along d with
// e elements before the centre, from in to out (different blocks): the windowed maximum over
// positions k + e - L + 1 .. k + e of each line (dilation) or minimum over k - e .. k - e + L - 1
// (erosion), positions outside the line counting as the class's identity.
template <typename T, bool Dilate>
void lineFilterData(const T* in, T* out, int32_t numDims, const int32_t* dims, int32_t d, int32_t L, int32_t e) {
    int32_t before, n, after;
    split_dims(numDims, dims, d, &before, &n, &after);
    if (int64_t{before} * n * after == 0) return;
    const int32_t P = gray_flat_line_strips::paddedLength(n, L);
    const T pad = Dilate ? dilationIdentity<T>() : erosionIdentity<T>();
    const int64_t shift = Dilate ? int64_t{e} - L + 1 : -int64_t{e};
    // Along the first dimension the lines are transposed in groups; along a higher one the
    // lines of a slab already lie side by side, `before` elements per row.
    const bool contiguous = before == 1;
    // Transposed groups of up to 64 lines keep both transposes in the first-level cache.
    const int32_t S = contiguous ? std::min(gray_flat_line_strips::stripWidth<T>(L, after), 64)
                                 : gray_flat_line_strips::stripWidth<T>(L, before);
    const size_t stripSize = 2 * static_cast<size_t>(S) * static_cast<size_t>(L);
    const size_t transposedSize = contiguous ? static_cast<size_t>(S) * static_cast<size_t>(n) : 0;
    // Strips are independent: runs of them go to the threads, each run with work blocks of its
    // own (forward, backward, and for the first dimension the two transposed groups).
    const int64_t stripsPerSlab = contiguous ? 1 : (before + S - 1) / S;
    const int64_t strips = contiguous ? (after + S - 1) / S : after * stripsPerSlab;
    const parallel::Pieces split = parallel::splitIntoPieces(strips, (int64_t{1} << 16) / (int64_t{S} * n + 1) + 1);
    const size_t perPiece = 2 * stripSize + 2 * transposedSize;
    HostBuffer<T> work = makeHostBuffer<T>(perPiece * static_cast<size_t>(split.pieces), OUT_OF_MEMORY_ID);
    HostBuffer<T> padRow = makeHostBuffer<T>(static_cast<size_t>(S), OUT_OF_MEMORY_ID);
    std::fill(padRow.get(), padRow.get() + S, pad);
    using namespace gray_flat_line_strips;
    const StripFilter<T> filter = lineFilterKernel<T, Dilate>();
    const int64_t slab = int64_t{before} * n;

    parallel::forEachPiece(split, [&](int64_t piece) {
        T* forward = work.get() + perPiece * static_cast<size_t>(piece);
        T* backward = forward + stripSize;
        T* rowsIn = backward + stripSize;
        T* rowsOut = rowsIn + transposedSize;
        for (int64_t strip = split.begin(piece); strip < split.end(piece); ++strip) {
            if (contiguous) {
                const int64_t a = strip * S;
                const auto count = static_cast<int32_t>(std::min<int64_t>(S, after - a));
                const StripGeometry g{count, n, P, L, shift};
                strided_copy(in + a * n, n, rowsIn, S, count, n);
                filter(rowsIn, S, rowsOut, S, g, padRow.get(), forward, backward);
                strided_copy(rowsOut, S, out + a * n, n, n, count);
                continue;
            }
            const int64_t a = strip / stripsPerSlab;
            const int64_t b = strip % stripsPerSlab * S;
            const auto count = static_cast<int32_t>(std::min<int64_t>(S, before - b));
            const StripGeometry g{count, n, P, L, shift};
            const int64_t start = a * slab + b;
            filter(in + start, before, out + start, before, g, padRow.get(), forward, backward);
        }
    });
}
