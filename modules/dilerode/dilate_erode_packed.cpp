#include "dilate_erode_packed.h"

#include <algorithm>
#include <cmath>

#include "cpu_dispatch.h"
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

// target[w] |= source[w] << s | source[w - 1] >> (32 - s), for w = 0 .. W-1.
[[gnu::always_inline]] inline void orShiftedBody(const uint32_t* __restrict source, uint32_t* __restrict target,
                                                 int32_t W, int32_t s) {
    if (s == 0) {
#pragma GCC ivdep
        for (int32_t w = 0; w < W; ++w) target[w] |= source[w];
        return;
    }
#pragma GCC ivdep
    for (int32_t w = 0; w < W; ++w) target[w] |= source[w] << s | source[w - 1] >> (32 - s);
}

using OrShifted = void (*)(const uint32_t*, uint32_t*, int32_t, int32_t);

void orShiftedBaseline(const uint32_t* source, uint32_t* target, int32_t W, int32_t s) {
    orShiftedBody(source, target, W, s);
}

[[gnu::target("avx2")]] void orShiftedAvx2(const uint32_t* source, uint32_t* target, int32_t W, int32_t s) {
    orShiftedBody(source, target, W, s);
}

// out = the OR of every kept offset's move of `words` (W x N), the words of each column
// padded with zeros on both sides so that no move needs a bounds test: what moves beyond
// the array is lost, and nothing comes in from outside.
void gatherMoves(const uint32_t* words, uint32_t* out, int32_t W, int32_t N, const double* offsets, int32_t count) {
    if (W == 0 || N == 0) return;
    HostBuffer<WordShift> shifts = makeHostBuffer<WordShift>(static_cast<size_t>(count), OUT_OF_MEMORY_ID);
    const int32_t kept = wordShifts(offsets, count, W, N, shifts.get());
    int32_t pad = 0;
    for (int32_t j = 0; j < kept; ++j) pad = std::max({pad, shifts[j].wordOffset + 1, -shifts[j].wordOffset});
    const int64_t stride = int64_t{W} + 2 * pad;
    HostBuffer<uint32_t> padded = makeHostBuffer<uint32_t>(static_cast<size_t>(stride * N), OUT_OF_MEMORY_ID);
    for (int64_t c = 0; c < N; ++c) std::copy(words + c * W, words + (c + 1) * W, padded.get() + c * stride + pad);

    const OrShifted orShifted = chooseKernel<OrShifted>(orShiftedBaseline, orShiftedAvx2);
    for (int64_t c = 0; c < N; ++c) {
        for (int32_t j = 0; j < kept; ++j) {
            const WordShift& m = shifts[j];
            const int64_t source = c - m.columnOffset;
            if (source < 0 || source >= N) continue;
            orShifted(padded.get() + source * stride + pad - m.wordOffset, out + c * W, W, m.shift);
        }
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
