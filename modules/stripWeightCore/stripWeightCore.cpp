// Resizing along the first dimension from precomputed weights and source rows:
//   B = stripWeightCore(A, W, I)
#include <cstdint>

#include "array_shape.h"
#include "host_interface.h"
#include "weighted_column_sum.h"

namespace {

enum Input { IMAGE = 0, WEIGHTS = 1, INDICES = 2 };

[[noreturn]] void fail(const char* identifier, const char* message) {
    pakErrMsgIdAndTxt(identifier, "%s", message);
}


void checkArguments(int numInputs, const qlArray* inputs[]) {
    if (numInputs != 3) fail("Images:stripWeight:notThreeArgs", "Three input arguments expected");
    const qlArray* image = inputs[IMAGE];
    const qlArray* weights = inputs[WEIGHTS];
    const qlArray* indices = inputs[INDICES];
    if (!qlIsDouble(image) || qlIsSparse(image))
        fail("Images:stripWeight:invalidImage", "First input must be a full double array.");
    if (qlGetNumberOfDimensions(image) > 3)
        fail("Images:stripWeight:tooManyDims", "First input must be two- or three-dimensional.");
    if (!qlIsDouble(weights) || qlGetNumberOfDimensions(weights) != 2 || qlIsSparse(weights))
        fail("Images:stripWeight:badWeights", "Weights must be a full two-dimensional double array.");
    if (!qlIsInt32(indices) || qlIsSparse(indices))
        fail("Images:stripWeight:badIndices", "Indices must be a full two-dimensional int32 array.");
    if (!sameSize(weights, indices))
        fail("Images:stripWeight:sizeMismatch", "Weights and indices must be the same size.");
}

// An index outside the image's rows would read past its column, so it is refused up front
// whenever any column is going to be read.
void checkIndicesInRange(const int32_t* indices, int32_t P, int32_t Q, int32_t M, int64_t columns) {
    if (columns <= 0) return;
    const int64_t bad = firstIndexOutOfRange(indices, static_cast<int64_t>(P) * Q, M);
    if (bad < 0) return;
    pakErrMsgIdAndTxt("Images:stripWeight:indexOutOfRange",
                      "Index %d at weight (%d, %d) is outside the image rows 0 to %d.",
                      static_cast<int>(indices[bad]), static_cast<int>(bad % P), static_cast<int>(bad / P),
                      static_cast<int>(M) - 1);
}

}  // namespace

extern "C" void pakFunction(int /*numOutputs*/, qlArray* outputs[], int numInputs, const qlArray* inputs[]) {
    checkArguments(numInputs, inputs);
    const qlArray* image = inputs[IMAGE];
    const int32_t* sizes = qlGetDimensions(image);
    const int32_t M = sizes[0];
    const int32_t N = sizes[1];
    const int32_t K = qlGetNumberOfDimensions(image) == 3 ? sizes[2] : 1;
    const int32_t Q = qlGetN(inputs[WEIGHTS]);
    const int32_t P = qlGetM(inputs[WEIGHTS]);

    const auto* sourceReal = static_cast<const double*>(qlGetData(image));
    const auto* sourceImag = static_cast<const double*>(qlGetImagData(image));
    const auto* weights = static_cast<const double*>(qlGetData(inputs[WEIGHTS]));
    const auto* indices = static_cast<const int32_t*>(qlGetData(inputs[INDICES]));
    checkIndicesInRange(indices, P, Q, M, static_cast<int64_t>(N) * K);

    const int32_t outSizes[3] = {Q, N, K};
    qlArray* result = qlCreateNumericArray(3, outSizes, qlDOUBLE_CLASS, qlIsComplex(image) ? qlCOMPLEX : qlREAL);
    weightedColumnSum(sourceReal, M, N, K, static_cast<double*>(qlGetData(result)), Q, weights, P, indices);
    weightedColumnSum(sourceImag, M, N, K, static_cast<double*>(qlGetImagData(result)), Q, weights, P, indices);
    outputs[0] = result;
}
