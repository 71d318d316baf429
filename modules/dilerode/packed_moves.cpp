/*
 * Splits pixel offsets into word and bit moves, then tests whether the kept list repeats one set
 * of row moves per column offset, so gatherMoves can row-move each source once.
 */
#include "packed_moves.h"

#include <cstring>

int32_t wordShifts(const double* offsets, int32_t count, int32_t W, int32_t N, WordShift* shifts) {
    int32_t kept = 0;
    for (int32_t j = 0; j < count; ++j) {
        const auto r = static_cast<int64_t>(offsets[j]);
        const auto dc = static_cast<int64_t>(offsets[count + j]);
        // Rounds down, keeping the shift in 0 .. 31: r = -1 gives q = -1 and shift 31.
        const int64_t q = r >= 0 ? r / 32 : -((-r + 31) / 32);
        // q = -W stays: the top bits of word W - 1 can still reach word 0.
        if (dc <= -int64_t{N} || dc >= N || q < -int64_t{W} || q >= W) continue;
        shifts[kept++] = {static_cast<int32_t>(dc), static_cast<int32_t>(q), static_cast<int32_t>(r - 32 * q)};
    }
    return kept;
}

bool movesSeparate(const WordShift* shifts, int32_t kept) {
    // With no moves, first would be 0 and the remainder below undefined.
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
        // Each group needs a new column offset, or one double-length group would pass as two.
        if (j % first == 0 && a.columnOffset == shifts[j - 1].columnOffset) return false;
    }
    return true;
}
