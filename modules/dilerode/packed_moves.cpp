/*
 * Splits pixel offsets into moves by whole words and bits, and ORs moved source columns into a
 * target column. The gather kernels take source pointers already displaced by the whole words, so
 * only the bit shifts are left to them. They test no bounds: the word before each source pointer
 * must be readable, and callers pad their columns for it.
 */
#include "packed_moves.h"

#include <cstring>

#include "cpu_dispatch.h"
#include "line_kernels.h"

int32_t wordShifts(const double* offsets, int32_t count, int32_t W, int32_t N, WordShift* shifts) {
    int32_t kept = 0;
    for (int32_t j = 0; j < count; ++j) {
        const auto r = static_cast<int64_t>(offsets[j]);
        const auto dc = static_cast<int64_t>(offsets[count + j]);
        // Division rounds down, which keeps the shift in 0 .. 31 for negative offsets too: r = -1
        // gives q = -1 and shift 31.
        const int64_t q = r >= 0 ? r / 32 : -((-r + 31) / 32);
        // q = -W is kept because target word 0 still takes the top bits of source word W - 1; q =
        // W would read only below the column.
        if (dc <= -int64_t{N} || dc >= N || q < -int64_t{W} || q >= W) continue;
        shifts[kept++] = {static_cast<int32_t>(dc), static_cast<int32_t>(q), static_cast<int32_t>(r - 32 * q)};
    }
    return kept;
}

bool movesSeparate(const WordShift* shifts, int32_t kept) {
    if (kept == 0) return false;
    // Moves come grouped by column offset (the mask's column-major order); every group must
    // repeat the first one's row moves, in the same order.
    int32_t first = 0;
    while (first < kept && shifts[first].columnOffset == shifts[0].columnOffset) ++first;
    if (kept % first != 0) return false;
    for (int32_t j = first; j < kept; ++j) {
        const WordShift& a = shifts[j];
        const WordShift& b = shifts[j % first];
        const bool sameGroup = a.columnOffset == shifts[j - j % first].columnOffset;
        if (!sameGroup || a.wordOffset != b.wordOffset || a.shift != b.shift) return false;
        // Neighbouring groups must differ in column offset: with first = 1, offsets 0, 1, 1 fail
        // here, since the second 1 lengthens its group instead of starting another.
        if (j % first == 0 && a.columnOffset == shifts[j - 1].columnOffset) return false;
    }
    return true;
}

namespace {

// One target column: word w is the OR over the moves k of sources[k][w] << s_k and the top
// bits of sources[k][w - 1], (x >> (31 - s)) >> 1 being x >> (32 - s) without a shift by 32.
template <int Bytes>
[[gnu::always_inline]] inline void gatherColumnBody(const uint32_t* const* sources, const int32_t* shifts,
                                                    int32_t count, uint32_t* target, int32_t W) {
    using V = typename VectorOf<uint32_t, Bytes>::type;
    constexpr int32_t LANES = Bytes / sizeof(uint32_t);
    int32_t w = 0;
    for (; w + LANES <= W; w += LANES) {
        V word{};
        for (int32_t k = 0; k < count; ++k) {
            V here, below;
            std::memcpy(&here, sources[k] + w, sizeof here);
            // Loading one word lower pairs each lane with the word below it; at w = 0 this reads
            // sources[k][-1].
            std::memcpy(&below, sources[k] + w - 1, sizeof below);
            word |= here << shifts[k] | (below >> (31 - shifts[k])) >> 1;
        }
        std::memcpy(target + w, &word, sizeof word);
    }
    for (; w < W; ++w) {
        uint32_t word = 0;
        for (int32_t k = 0; k < count; ++k)
            word |= sources[k][w] << shifts[k] | (sources[k][w - 1] >> (31 - shifts[k])) >> 1;
        target[w] = word;
    }
}

}  // namespace

void gatherColumnBaseline(const uint32_t* const* sources, const int32_t* shifts, int32_t count, uint32_t* target,
                          int32_t W) {
    gatherColumnBody<16>(sources, shifts, count, target, W);
}

// The body is inlined here so that its 32-byte vectors are compiled for AVX2.
[[gnu::target("avx2")]] void gatherColumnAvx2(const uint32_t* const* sources, const int32_t* shifts, int32_t count,
                                              uint32_t* target, int32_t W) {
    gatherColumnBody<32>(sources, shifts, count, target, W);
}


GatherColumn gatherColumnKernel() { return chooseKernel<GatherColumn>(gatherColumnBaseline, gatherColumnAvx2); }
