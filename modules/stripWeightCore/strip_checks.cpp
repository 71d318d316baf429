/*
 * Refuses a bad call by raising a host error at the first condition that fails. checkArguments
 * looks at count, class, sparsity and size without reading any element; checkIndicesInRange then
 * scans the index values, relying on their being full int32 data.
 */
#include "strip_checks.h"

#include "array_shape.h"
#include "module_error.h"

namespace {

// The first index outside 0 ... M-1 among the P x Q indices, as its element number, or -1.
int64_t firstIndexOutOfRange(const int32_t* indices, int64_t count, int32_t M) {
    for (int64_t e = 0; e < count; ++e)
        if (indices[e] < 0 || indices[e] >= M) return e;
    return -1;
}

}  // namespace

void checkArguments(int numInputs, const qlArray* inputs[]) {
    if (numInputs != 3) raiseError("Images:stripWeight:notThreeArgs", "Three input arguments expected");
    // The count is settled first, because with fewer than three inputs these reads would run past
    // the array.
    const qlArray* image = inputs[IMAGE];
    const qlArray* weights = inputs[WEIGHTS];
    const qlArray* indices = inputs[INDICES];
    if (!qlIsDouble(image) || qlIsSparse(image))
        raiseError("Images:stripWeight:invalidImage", "First input must be a full double array.");
    if (qlGetNumberOfDimensions(image) > 3)
        raiseError("Images:stripWeight:tooManyDims", "First input must be two- or three-dimensional.");
    if (!qlIsDouble(weights) || qlGetNumberOfDimensions(weights) != 2 || qlIsSparse(weights))
        raiseError("Images:stripWeight:badWeights", "Weights must be a full two-dimensional double array.");
    if (!qlIsInt32(indices) || qlIsSparse(indices))
        raiseError("Images:stripWeight:badIndices", "Indices must be a full two-dimensional int32 array.");
    if (!sameSize(weights, indices))
        raiseError("Images:stripWeight:sizeMismatch", "Weights and indices must be the same size.");
}

void checkIndicesInRange(const int32_t* indices, int32_t P, int32_t Q, int32_t M, int64_t columns) {
    if (columns <= 0) return;
    // The product is widened before multiplying, as P * Q may exceed int32. With M = 0 every index
    // counts as bad.
    const int64_t bad = firstIndexOutOfRange(indices, static_cast<int64_t>(P) * Q, M);
    if (bad < 0) return;
    // Element numbers run down the columns, so with P = 4 element 9 is reported as weight (1, 2),
    // counted from zero. P cannot be zero here, since an empty scan returns -1.
    pakErrMsgIdAndTxt("Images:stripWeight:indexOutOfRange",
                      "Index %d at weight (%d, %d) is outside the image rows 0 to %d.", static_cast<int>(indices[bad]),
                      static_cast<int>(bad % P), static_cast<int>(bad / P), static_cast<int>(M) - 1);
}
