#include "dilate_erode_packed.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "cpu_dispatch.h"
#include "line_kernels.h"
#include "errors.h"
#include "handlers.h"
#include "inputs.h"
#include "neighborhood.h"
#include "work_memory.h"

namespace {

// One offset's move of a word, read from the target's side: word w of a target column takes
// word w - q of the source column shifted left by s, and the bits that word w - q - 1 loses
// at its top (shifted right by 32 - s).
struct WordShift {
    int32_t columnOffset;
    int32_t wordOffset;
    int32_t shift;
};

// The shifts of the offsets that can land inside a W x N word array, in list order; the
// others move every bit out of it. Returns how many were kept.
int32_t wordShifts(const double* offsets, int32_t count, int32_t W, int32_t N, WordShift* shifts) {
    int32_t kept = 0;
    for (int32_t j = 0; j < count; ++j) {
        const auto r = static_cast<int64_t>(offsets[j]);
        const auto dc = static_cast<int64_t>(offsets[count + j]);
        const int64_t q = r >= 0 ? r / 32 : -((-r + 31) / 32);
        if (dc <= -int64_t{N} || dc >= N || q < -int64_t{W} || q >= W) continue;
        shifts[kept++] = {static_cast<int32_t>(dc), static_cast<int32_t>(q), static_cast<int32_t>(r - 32 * q)};
    }
    return kept;
}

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

using GatherColumn = void (*)(const uint32_t* const*, const int32_t*, int32_t, uint32_t*, int32_t);

void gatherColumnBaseline(const uint32_t* const* sources, const int32_t* shifts, int32_t count, uint32_t* target,
                          int32_t W) {
    gatherColumnBody<16>(sources, shifts, count, target, W);
}

[[gnu::target("avx2")]] void gatherColumnAvx2(const uint32_t* const* sources, const int32_t* shifts, int32_t count,
                                              uint32_t* target, int32_t W) {
    gatherColumnBody<32>(sources, shifts, count, target, W);
}

// out = the OR of every kept offset's move of `words` (W x N), the words of each column
// padded with zeros on both sides so that no move needs a bounds test: what moves beyond
// the array is lost, and nothing comes in from outside. Every word of out is written.
void gatherMoves(const uint32_t* words, uint32_t* out, int32_t W, int32_t N, const double* offsets, int32_t count) {
    if (W == 0 || N == 0) return;
    HostBuffer<WordShift> shifts = makeHostBuffer<WordShift>(static_cast<size_t>(count), OUT_OF_MEMORY_ID);
    const int32_t kept = wordShifts(offsets, count, W, N, shifts.get());
    int32_t pad = 1;  // the word below the first is read even without a move across words
    for (int32_t j = 0; j < kept; ++j) pad = std::max({pad, shifts[j].wordOffset + 1, -shifts[j].wordOffset});
    const int64_t stride = int64_t{W} + 2 * pad;
    HostBuffer<uint32_t> padded = makeHostBuffer<uint32_t>(static_cast<size_t>(stride * N), OUT_OF_MEMORY_ID);
    for (int64_t c = 0; c < N; ++c) std::copy(words + c * W, words + (c + 1) * W, padded.get() + c * stride + pad);

    // The moves into one column: their source words and shifts.
    HostBuffer<const uint32_t*> sources =
        makeHostBuffer<const uint32_t*>(static_cast<size_t>(kept) + 1, OUT_OF_MEMORY_ID);
    HostBuffer<int32_t> bitShifts = makeHostBuffer<int32_t>(static_cast<size_t>(kept) + 1, OUT_OF_MEMORY_ID);
    const GatherColumn gather = chooseKernel<GatherColumn>(gatherColumnBaseline, gatherColumnAvx2);
    for (int64_t c = 0; c < N; ++c) {
        int32_t moves = 0;
        for (int32_t j = 0; j < kept; ++j) {
            const WordShift& m = shifts[j];
            const int64_t source = c - m.columnOffset;
            if (source < 0 || source >= N) continue;
            sources[moves] = padded.get() + source * stride + pad - m.wordOffset;
            bitShifts[moves] = m.shift;
            ++moves;
        }
        gather(sources.get(), bitShifts.get(), moves, out + c * W, W);
    }
}

void runPacked(qlArray* outputs[], const qlArray* inputs[], bool erode, double M) {
    const qlArray* image = inputs[1];
    const int32_t W = qlGetM(image);
    const int32_t N = qlGetN(image);
    qlArray* result = qlCreateNumericMatrix(W, N, qlUINT32_CLASS, qlREAL);
    int32_t count = 0;
    double* list = nullptr;
    packed_offsets(inputs[2], &count, &list);
    HostBuffer<double> offsets(list);
    const auto* in = static_cast<const uint32_t*>(qlGetData(image));
    auto* out = static_cast<uint32_t*>(qlGetData(result));
    if (erode)
        packed_erode_core(in, out, W, N, offsets.get(), count, M);
    else
        packed_dilate_core(in, out, W, N, offsets.get(), count);
    outputs[0] = result;
}

// Bits of the last word of a column that belong to an image of M rows: M mod 32, or all 32.
uint32_t validBitsOfLastWord(double M) {
    const auto validBits = static_cast<int32_t>(std::fmod(std::trunc(M), 32.0));
    return validBits == 0 ? 0xFFFFFFFFu : (uint32_t{1} << validBits) - 1;
}

}  // namespace

void packed_offsets(const qlArray* mask, int32_t* count, double** offsets) {
    if (qlGetNumberOfDimensions(mask) != 2)
        raiseError("Images:dilerode:nhoodMustBe2DForPackedMethods", "Neighborhood must be 2-D for packed methods.");
    const double* values = qlGetPr(mask);
    const int32_t rows = qlGetM(mask);
    const int32_t numElements = qlGetNumberOfElements(mask);
    const int32_t n = countNonzeros(mask);

    auto* list = static_cast<double*>(checkedCalloc(2 * static_cast<size_t>(n), sizeof(double), OUT_OF_MEMORY_ID));
    const int32_t rowCentre = (rows - 1) / 2;
    const int32_t columnCentre = (qlGetN(mask) - 1) / 2;
    int32_t j = 0;
    for (int32_t i = 0; i < numElements; ++i) {
        if (values[i] == 0) continue;
        list[j] = i % rows - rowCentre;
        list[n + j] = i / rows - columnCentre;
        ++j;
    }
    *count = n;
    *offsets = list;
}

void packed_dilate_core(const uint32_t* in, uint32_t* out, int32_t W, int32_t N, const double* offsets,
                        int32_t count) {
    gatherMoves(in, out, W, N, offsets, count);
}

void packed_erode_core(const uint32_t* in, uint32_t* out, int32_t W, int32_t N, double* offsets, int32_t count,
                       double M) {
    for (int32_t j = 0; j < 2 * count; ++j) offsets[j] = -offsets[j];
    const uint32_t valid = validBitsOfLastWord(M);
    const int64_t numWords = int64_t{W} * N;
    if (numWords == 0) return;  // no words, so no last word to mask
    HostBuffer<uint32_t> complement = makeHostBuffer<uint32_t>(static_cast<size_t>(numWords), OUT_OF_MEMORY_ID);
    for (int64_t i = 0; i < numWords; ++i) complement[i] = ~in[i];
    for (int64_t c = 0; c < N; ++c) complement[c * W + W - 1] &= valid;
    gatherMoves(complement.get(), out, W, N, offsets, count);
    for (int64_t i = 0; i < numWords; ++i) out[i] = ~out[i];
    for (int64_t c = 0; c < N; ++c) out[c * W + W - 1] &= valid;
}

void dilate_binary_packed(int, qlArray* outputs[], int, const qlArray* inputs[]) {
    check_packed_image(inputs[1]);
    runPacked(outputs, inputs, false, 0);
}

void erode_binary_packed(int, qlArray* outputs[], int numInputs, const qlArray* inputs[]) {
    check_packed_image(inputs[1]);
    const double M = packed_erosion_m(numInputs, inputs);
    runPacked(outputs, inputs, true, M);
}
