// Resizing along the first dimension from precomputed weights and source rows:
//   B = stripWeightCore(A, W, I)
#include <cstdint>

#include "host_interface.h"
#include "strip_checks.h"
#include "weighted_column_sum.h"

extern "C" void pakFunction(int /*numOutputs*/, qlArray* outputs[], int numInputs, const qlArray* inputs[]) {
    checkArguments(numInputs, inputs);
    const qlArray* image = inputs[IMAGE];
    const int32_t* sizes = qlGetDimensions(image);
    const int32_t M = sizes[0];
    const int32_t N = sizes[1];
    // A two-dimensional image counts as one plane. checkArguments has refused more than three
    // dimensions, so N * K is the number of columns.
    const int32_t K = qlGetNumberOfDimensions(image) == 3 ? sizes[2] : 1;
    // Each of the Q output rows has its own column of P weights and P source rows.
    const int32_t Q = qlGetN(inputs[WEIGHTS]);
    const int32_t P = qlGetM(inputs[WEIGHTS]);

    const auto* sourceReal = static_cast<const double*>(qlGetData(image));
    const auto* sourceImag = static_cast<const double*>(qlGetImagData(image));
    const auto* weights = static_cast<const double*>(qlGetData(inputs[WEIGHTS]));
    const auto* indices = static_cast<const int32_t*>(qlGetData(inputs[INDICES]));
    // Must come before the sums, which address the rows of a column by these indices without a
    // test.
    checkIndicesInRange(indices, P, Q, M, static_cast<int64_t>(N) * K);

    const int32_t outSizes[3] = {Q, N, K};
    qlArray* result = qlCreateNumericArray(3, outSizes, qlDOUBLE_CLASS, qlIsComplex(image) ? qlCOMPLEX : qlREAL);
    weightedColumnSum(sourceReal, M, N, K, static_cast<double*>(qlGetData(result)), Q, weights, P, indices);
    // For a real image the result has no imaginary block, so the destination is null and this call
    // returns at once.
    weightedColumnSum(sourceImag, M, N, K, static_cast<double*>(qlGetImagData(result)), Q, weights, P, indices);
    outputs[0] = result;
}
