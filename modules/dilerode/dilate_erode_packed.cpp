#include "dilate_erode_packed.h"

#include <cmath>

#include "errors.h"
#include "handlers.h"
#include "inputs.h"
#include "neighborhood.h"
#include "work_memory.h"

namespace {

// One offset's move of a word: to word w + q shifted left by s, and the bits that fall out
// of it to word w + q + 1 shifted right by 32 - s.
struct WordShift {
    int64_t columnOffset;
    int64_t wordOffset;
    int64_t nextWordOffset;
    int32_t shift;
    int32_t backShift;
};

HostBuffer<WordShift> wordShifts(const double* offsets, int32_t count) {
    HostBuffer<WordShift> shifts = makeHostBuffer<WordShift>(static_cast<size_t>(count), OUT_OF_MEMORY_ID);
    for (int32_t j = 0; j < count; ++j) {
        const auto r = static_cast<int64_t>(offsets[j]);
        const int64_t q = r >= 0 ? r / 32 : -((-r + 31) / 32);
        shifts[j].columnOffset = static_cast<int64_t>(offsets[count + j]);
        shifts[j].wordOffset = q;
        shifts[j].nextWordOffset = q + 1;
        shifts[j].shift = static_cast<int32_t>(r - 32 * q);
        shifts[j].backShift = 32 - shifts[j].shift;
    }
    return shifts;
}

void scatterWord(uint32_t x, int64_t w, int64_t c, uint32_t* out, int32_t W, int32_t N, const WordShift* shifts,
                 int32_t count) {
    for (int32_t j = 0; j < count; ++j) {
        const WordShift& m = shifts[j];
        const int64_t column = c + m.columnOffset;
        if (column < 0 || column >= N) continue;
        uint32_t* target = out + column * W;
        const int64_t first = w + m.wordOffset;
        if (first >= 0 && first < W) target[first] |= x << m.shift;
        const int64_t second = w + m.nextWordOffset;
        if (m.shift != 0 && second >= 0 && second < W) target[second] |= x >> m.backShift;
    }
}

void checkPackedImage(const qlArray* image) {
    if (!qlIsUint32(image))
        raiseError("Images:dilerode:inputImageMustBeUint32ForPackedMethods",
                   "Input image must be uint32 for packed methods.");
    if (qlGetNumberOfDimensions(image) != 2)
        raiseError("Images:dilerode:inputImageMustBe2DForPackedMethods", "Input image must be 2-D for packed methods.");
}

// M as the erosion uses it. With six or more inputs the common checks skip M, so they run
// here; an infinite M has no row count, and a negative one none either.
double packedErosionM(int numInputs, const qlArray* inputs[]) {
    if (numInputs < 5)
        raiseError("Images:dilerode:missingMForPackedErosion", "M must be provided for packed erosion.");
    if (numInputs > 5) check_m(inputs[4]);
    const double M = qlGetScalar(inputs[4]);
    if (M < 0) raiseError("Images:dilerode:inputMMustBeNonnegative", "M must be nonnegative.");
    if (std::isinf(M)) raiseError("Images:dilerode:inputMMustBeInteger", "M must be an integer.");
    return M;
}

}  // namespace

void packed_offsets(const qlArray* mask, int32_t* count, double** offsets) {
    if (qlGetNumberOfDimensions(mask) != 2)
        raiseError("Images:dilerode:nhoodMustBe2DForPackedMethods", "Neighborhood must be 2-D for packed methods.");
    const double* values = qlGetPr(mask);
    const int32_t rows = qlGetM(mask);
    const int32_t numElements = qlGetNumberOfElements(mask);
    const int32_t n = countNonzeros(mask);

    auto* list = static_cast<double*>(qlCalloc(2 * static_cast<size_t>(n), sizeof(double)));
    if (list == nullptr) raiseOutOfMemory();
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
    HostBuffer<WordShift> shifts = wordShifts(offsets, count);
    for (int64_t c = 0; c < N; ++c) {
        for (int64_t w = 0; w < W; ++w) {
            const uint32_t x = in[c * W + w];
            if (x != 0) scatterWord(x, w, c, out, W, N, shifts.get(), count);
        }
    }
}

uint32_t packed_valid_mask(double M) {
    const auto validBits = static_cast<int32_t>(std::fmod(M, 32.0));
    return validBits == 0 ? 0xFFFFFFFFu : (uint32_t{1} << validBits) - 1;
}

void packed_erode_core(const uint32_t* in, uint32_t* out, int32_t W, int32_t N, double* offsets,
                       int32_t count, double M) {
    for (int32_t j = 0; j < 2 * count; ++j) offsets[j] = -offsets[j];
    HostBuffer<WordShift> shifts = wordShifts(offsets, count);
    const uint32_t valid = packed_valid_mask(M);
    for (int64_t c = 0; c < N; ++c) {
        for (int64_t w = 0; w < W; ++w) {
            uint32_t x = ~in[c * W + w];
            if (w == W - 1) x &= valid;
            if (x != 0) scatterWord(x, w, c, out, W, N, shifts.get(), count);
        }
    }
    const int64_t numWords = int64_t{W} * N;
    for (int64_t i = 0; i < numWords; ++i) out[i] = ~out[i];
    if (W < 1) return;
    for (int64_t c = 0; c < N; ++c) out[c * W + W - 1] &= valid;
}

namespace {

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

}  // namespace

void dilate_binary_packed(int, qlArray* outputs[], int, const qlArray* inputs[]) {
    checkPackedImage(inputs[1]);
    runPacked(outputs, inputs, false, 0);
}

void erode_binary_packed(int, qlArray* outputs[], int numInputs, const qlArray* inputs[]) {
    checkPackedImage(inputs[1]);
    const double M = packedErosionM(numInputs, inputs);
    runPacked(outputs, inputs, true, M);
}
