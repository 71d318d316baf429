#include "relation_checks.h"

#include <limits>

#include "errors.h"
#include "module_error.h"

namespace axiswarp {

namespace {

bool isFullDouble(const qlArray* a) { return qlIsDouble(a) && !qlIsSparse(a); }

// Size of dimension k, 1 beyond the array's own dimensions.
int64_t sizeAlong(const qlArray* a, int32_t k) { return k < qlGetNumberOfDimensions(a) ? qlGetDimensions(a)[k] : 1; }

void checkSource(const qlArray* A, const DimLayout& layoutA, const DimLayout& layoutB) {
    if (qlIsSparse(A)) raiseError(A_NOT_FULL, "A must be a full array.");
    int64_t count = 1;
    for (int32_t size : layoutA.sizes) count *= size;  // bounded by the layout's checks
    if (count != qlGetNumberOfElements(A)) raiseError(SIZE_A_MISMATCH, "SIZE_A must give as many elements as A has.");
    for (int32_t k = 0; k < layoutA.numOther; ++k) {
        const int32_t expected = k < layoutB.numOther ? layoutB.otherSizes[k] : 1;
        if (layoutA.otherSizes[k] != expected)
            raiseError(OTHER_SIZE_MISMATCH, "A's other dimensions must match B's first other dimensions in size.");
    }
}

void checkCoordinateMap(const qlArray* M, const DimLayout& layoutA, const DimLayout& layoutB) {
    if (!isFullDouble(M)) raiseError(BAD_M, "M must be a full double array.");
    bool matches = true;
    for (int32_t k = 0; k < layoutB.numTransform; ++k) matches &= sizeAlong(M, k) == layoutB.transformSizes[k];
    int64_t rest = 1;
    for (int32_t k = layoutB.numTransform; k < qlGetNumberOfDimensions(M); ++k) rest *= sizeAlong(M, k);
    if (!matches || rest != layoutA.numTransform)
        raiseError(M_SIZE_MISMATCH,
                   "M must have B's sizes along AXES_B followed by one entry per transform dimension of A.");
}

void checkFillValues(const qlArray* F, const DimLayout& layoutB) {
    if (qlIsEmpty(F)) return;  // no fill value is read
    if (!isFullDouble(F)) raiseError(BAD_F, "F must be empty or a full double array.");
    for (int32_t k = 0; k < qlGetNumberOfDimensions(F); ++k) {
        const int64_t size = sizeAlong(F, k);
        const int64_t bSize = k < layoutB.numOther ? layoutB.otherSizes[k] : 1;
        if (size != 1 && size != bSize)
            raiseError(F_SIZE_MISMATCH,
                       "Each dimension of F must be 1 or B's size along the matching other dimension.");
    }
}

// The host refuses an array whose nonzero sizes multiply, in elements or bytes, beyond the
// 32-bit range; this says so with the module's own identifier.
void checkResultSize(const qlArray* A, const DimLayout& layoutB) {
    int64_t bytes = qlGetElementSize(A);
    for (int32_t size : layoutB.sizes)
        if (size != 0) bytes *= size;  // the layout bounds this product to 32 bits, so no overflow
    if (bytes > std::numeric_limits<int32_t>::max())
        raiseError(SIZE_B_TOO_LARGE, "SIZE_B describes more elements than 32-bit offsets can address.");
}

}  // namespace

void checkRelations(const qlArray* A, const qlArray* M, const qlArray* F, const DimLayout& layoutA,
                    const DimLayout& layoutB) {
    checkSource(A, layoutA, layoutB);
    checkCoordinateMap(M, layoutA, layoutB);
    checkFillValues(F, layoutB);
    checkResultSize(A, layoutB);
}

}  // namespace axiswarp
