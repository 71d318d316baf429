// The moves of the packed methods: each offset moves a column's words by whole words and
// bits; every target column is the OR of its moves, built in one vectorised pass. Source
// columns are filled one at a time into a small ring of zero-padded columns as the targets
// come to need them, so no move needs a bounds test and no image-sized buffer is taken.
#pragma once

#include <algorithm>
#include <cstdint>

#include "errors.h"
#include "host_buffer.h"
#include "packed_kernels.h"

// One offset's move of a word, read from the target's side: word w of a target column takes
// word w - q of the source column shifted left by s, and the bits that word w - q - 1 loses
// at its top (shifted right by 32 - s).
struct WordShift {
    int32_t columnOffset;
    int32_t wordOffset;
    int32_t shift;
};

// The shifts of the offsets (count row offsets, then count column offsets) that can land
// inside a W x N word array, in list order; the others move every bit out of it. Returns how
// many were kept.
int32_t wordShifts(const double* offsets, int32_t count, int32_t W, int32_t N, WordShift* shifts);

// to[w] = ~from[w] for w < n; with `last`, to[n - 1] is also masked by it (the valid rows).
inline void complementWords(const uint32_t* __restrict from, uint32_t* __restrict to, int32_t n, uint32_t last) {
#pragma GCC ivdep
    for (int32_t w = 0; w < n; ++w) to[w] = ~from[w];
    if (n > 0) to[n - 1] &= last;
}

// True when every column offset of the kept moves comes with the same row moves (a box, for
// one): the target is then the OR over the column offsets of one row-moved copy of each source.
bool movesSeparate(const WordShift* shifts, int32_t kept);

// For c = 0 .. N-1 in order: the W words of target column c, the OR of the moves of the sources
// that fill(s, words) writes (W words of source column s, asked for once each, in increasing
// order, before the first target that needs it), go to place(c) when it gives a place (else
// null), and then to emit(c, words). When the moves separate, each source is row-moved once
// into the ring and the targets OR whole columns.
template <typename Fill, typename Place, typename Emit>
void gatherMoves(int32_t W, int32_t N, const double* offsets, int32_t count, Fill fill, Place place, Emit emit) {
    if (W == 0 || N == 0) return;
    HostBuffer<WordShift> shifts = makeHostBuffer<WordShift>(static_cast<size_t>(count) + 1, OUT_OF_MEMORY_ID);
    const int32_t kept = wordShifts(offsets, count, W, N, shifts.get());
    const bool separate = movesSeparate(shifts.get(), kept);
    int32_t pad = 1;                  // the word below the first is read even without a move across words
    int64_t lowest = 0, highest = 0;  // column offsets
    for (int32_t j = 0; j < kept; ++j) {
        pad = std::max({pad, shifts[j].wordOffset + 1, -shifts[j].wordOffset});
        lowest = std::min<int64_t>(lowest, shifts[j].columnOffset);
        highest = std::max<int64_t>(highest, shifts[j].columnOffset);
    }
    // Target c reads the sources c - highest .. c - lowest: a ring of that many columns holds
    // them all (or, when there are fewer columns, every column has its own slot).
    const int64_t slots = std::min<int64_t>(highest - lowest + 1, N);
    const int64_t stride = int64_t{W} + 2 * pad;
    const int64_t ringPad = separate ? 1 : pad;
    const int64_t ringStride = separate ? W + 1 : stride;
    HostBuffer<uint32_t> ring = makeHostBuffer<uint32_t>(static_cast<size_t>(ringStride * slots), OUT_OF_MEMORY_ID);
    HostBuffer<uint32_t> raw = makeHostBuffer<uint32_t>(static_cast<size_t>(separate ? stride : 1), OUT_OF_MEMORY_ID);
    HostBuffer<uint32_t> target = makeHostBuffer<uint32_t>(static_cast<size_t>(W), OUT_OF_MEMORY_ID);
    HostBuffer<const uint32_t*> sources =
        makeHostBuffer<const uint32_t*>(static_cast<size_t>(kept) + 1, OUT_OF_MEMORY_ID);
    HostBuffer<int32_t> bitShifts = makeHostBuffer<int32_t>(static_cast<size_t>(kept) + 1, OUT_OF_MEMORY_ID);
    auto column = [&](int64_t s) { return ring.get() + (s % slots) * ringStride + ringPad; };
    const GatherColumn gather = gatherColumnKernel();

    // The row moves of one column offset (all of them share these when they separate).
    const int32_t rowMoves = [&] {
        int32_t n = 0;
        for (int32_t j = 0; j < kept; ++j) n += shifts[j].columnOffset == shifts[0].columnOffset;
        return n;
    }();
    auto fillRing = [&](int64_t s) {
        if (!separate) {
            fill(s, column(s));
            return;
        }
        fill(s, raw.get() + pad);
        int32_t moves = 0;
        for (int32_t j = 0; j < kept && moves < rowMoves; ++j) {
            if (shifts[j].columnOffset != shifts[0].columnOffset) continue;
            sources[moves] = raw.get() + pad - shifts[j].wordOffset;
            bitShifts[moves] = shifts[j].shift;
            ++moves;
        }
        gather(sources.get(), bitShifts.get(), moves, column(s), W);
    };

    int64_t filled = 0;  // sources below this are (or were) in the ring
    for (int64_t c = 0; c < N; ++c) {
        for (; filled <= std::min<int64_t>(c - lowest, N - 1); ++filled) fillRing(filled);
        int32_t moves = 0;
        for (int32_t j = 0; j < kept; ++j) {
            // Separate moves: one whole column per column offset, the first move standing for it.
            if (separate && j > 0 && shifts[j].columnOffset == shifts[j - 1].columnOffset) continue;
            const int64_t source = c - shifts[j].columnOffset;
            if (source < 0 || source >= N) continue;
            sources[moves] = separate ? column(source) : column(source) - shifts[j].wordOffset;
            bitShifts[moves] = separate ? 0 : shifts[j].shift;
            ++moves;
        }
        uint32_t* words = place(c);
        if (words == nullptr) words = target.get();
        gather(sources.get(), bitShifts.get(), moves, words, W);
        emit(c, words);
    }
}
