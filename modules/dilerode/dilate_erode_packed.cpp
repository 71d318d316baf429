/*
 * Dilates and erodes packed images through one shared routine, gatherMoves. The mask is first
 * turned into a list of row and column offsets; the core then hands gatherMoves callbacks that
 * load a source column, name the place to gather into and finish a result column. Erosion reuses
 * the same moves by working on complemented words with negated offsets.
 */
#include "dilate_erode_packed.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "errors.h"
#include "handlers.h"
#include "host_buffer.h"
#include "inputs.h"
#include "neighbor_owners.h"
#include "neighborhood.h"
#include "packed_moves.h"

namespace {

// M matters only when erode is true; the dilation passes 0 for it.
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
    if (erode) packed_erode_core(in, out, W, N, offsets.get(), count, M);
    else packed_dilate_core(in, out, W, N, offsets.get(), count);
    outputs[0] = result;
}

// Bits of the last word of a column that belong to an image of M rows: M mod 32, or all 32.
uint32_t packed_valid_bits(double M) {
    // The remainder is taken in double, so a large M is reduced before the cast to int32. M = 70
    // leaves 6 valid bits and the mask 0x3F; M = 64 leaves 0, which means a full last word, where
    // the shift formula would give an empty mask.
    const auto validBits = static_cast<int32_t>(std::fmod(std::trunc(M), 32.0));
    return validBits == 0 ? 0xFFFFFFFFu : (uint32_t{1} << validBits) - 1;
}

}  // namespace

void packed_offsets(const qlArray* mask, int32_t* count, double** offsets) {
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
        // In a 3 x 3 mask, element 5 lies in row 2, column 1, and gives row offset 1 and column
        // offset 0. An even side reaches further forward: 4 rows have centre 1 and offsets -1 to
        // 2.
        list[j] = i % rows - rowCentre;
        list[n + j] = i / rows - columnCentre;
        ++j;
    }
    *count = n;
    *offsets = list;
}

// Words are gathered straight into the output column, so the finishing callback has nothing left
// to do.
void packed_dilate_core(const uint32_t* in, uint32_t* out, int32_t W, int32_t N, const double* offsets, int32_t count) {
    gatherMoves(
        W, N, offsets, count, [&](int64_t s, uint32_t* words) { std::copy(in + s * W, in + (s + 1) * W, words); },
        [&](int64_t c) { return out + c * W; }, [](int64_t, const uint32_t*) {});
}

void packed_erode_core(const uint32_t* in, uint32_t* out, int32_t W, int32_t N, double* offsets, int32_t count,
                       double M) {
    // Reflects the mask by negating row and column offsets in the caller's own list, which holds
    // the negated values afterwards.
    for (int32_t j = 0; j < 2 * count; ++j) offsets[j] = -offsets[j];
    const uint32_t valid = packed_valid_bits(M);
    // The valid bits are needed twice: on loading, so that rows past M do not count as false
    // pixels and erode the last real rows, and on storing, so that those rows end up 0 instead of
    // 1.
    gatherMoves(
        W, N, offsets, count, [&](int64_t s, uint32_t* words) { complementWords(in + s * W, words, W, valid); },
        [](int64_t) -> uint32_t* { return nullptr; },
        [&](int64_t c, const uint32_t* words) { complementWords(words, out + c * W, W, valid); });
}

void dilate_binary_packed(int, qlArray* outputs[], int, const qlArray* inputs[]) {
    check_packed_image(inputs[1]);
    check_packed_domain(inputs[2]);
    runPacked(outputs, inputs, false, 0);
}

void erode_binary_packed(int, qlArray* outputs[], int numInputs, const qlArray* inputs[]) {
    check_packed_image(inputs[1]);
    const double M = packed_erosion_m(numInputs, inputs);
    check_packed_domain(inputs[2]);
    runPacked(outputs, inputs, true, M);
}
