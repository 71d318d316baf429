/*
 * Turns a size vector and a list of 1-based axes into column-major strides, split between
 * resampled and remaining dimensions. Both vectors are checked as they are converted, before any
 * stride is formed, so the later 32-bit products cannot overflow and each axis is a valid index.
 * Transform dimensions keep the order in which the axes were given, while the others stay in
 * ascending order.
 */
#include "dim_layout.h"

#include <cmath>
#include <limits>

#include "errors.h"
#include "module_error.h"

namespace axiswarp {

const LayoutArguments LAYOUT_A = {
    BAD_SIZE_A,
    "SIZE_A must be a full double vector of whole sizes from 0 to 2147483647.",
    BAD_AXES_A,
    "AXES_A must be a full double vector of distinct whole dimension numbers from 1 to the length of SIZE_A.",
    SIZE_A_TOO_LARGE,
    "SIZE_A describes more elements than 32-bit offsets can address.",
};

const LayoutArguments LAYOUT_B = {
    BAD_SIZE_B,
    "SIZE_B must be a full double vector of whole sizes from 0 to 2147483647.",
    BAD_AXES_B,
    "AXES_B must be a full double vector of distinct whole dimension numbers from 1 to the length of SIZE_B.",
    SIZE_B_TOO_LARGE,
    "SIZE_B describes more elements than 32-bit offsets can address.",
};

namespace {

constexpr double INDEX_MAX = std::numeric_limits<int32_t>::max();

bool isFullDouble(const qlArray* a) { return qlIsDouble(a) && !qlIsSparse(a); }

// The range test also turns away infinities, so a value that passes converts to int32_t exactly.
bool isWholeBetween(double v, double lowest, double highest) {
    return v >= lowest && v <= highest && v == std::trunc(v);  // NaN fails the first test
}

}  // namespace

DimLayout makeDimLayout(const qlArray* S, const qlArray* T, const LayoutArguments& arguments) {
    if (!isFullDouble(S)) raiseError(arguments.badSizeId, arguments.badSizeMessage);
    if (!isFullDouble(T)) raiseError(arguments.badAxesId, arguments.badAxesMessage);
    DimLayout layout;
    layout.numDims = qlGetNumberOfElements(S);
    layout.numTransform = qlGetNumberOfElements(T);
    const double* sizes = qlGetPr(S);
    const double* axes = qlGetPr(T);

    layout.sizes.resize(static_cast<size_t>(layout.numDims));
    // Held in 64 bits and tested after each factor: both factors are then below 2^31, so the
    // product itself cannot overflow. Sizes 65536 and 32768 give 2^31, one too many, and are
    // refused.
    int64_t nonzeroProduct = 1;
    for (int32_t d = 0; d < layout.numDims; ++d) {
        if (!isWholeBetween(sizes[d], 0, INDEX_MAX)) raiseError(arguments.badSizeId, arguments.badSizeMessage);
        layout.sizes[d] = static_cast<int32_t>(sizes[d]);
        // Zeros are left out because a stride or transformCount may be a product that does not
        // include the zero size, and it must fit as well.
        if (layout.sizes[d] != 0) nonzeroProduct *= layout.sizes[d];
        if (nonzeroProduct > INDEX_MAX) raiseError(arguments.tooLargeId, arguments.tooLargeMessage);
    }

    HostVector<uint8_t> isTransform(static_cast<size_t>(layout.numDims), 0);
    layout.transformDims.resize(static_cast<size_t>(layout.numTransform));
    for (int32_t i = 0; i < layout.numTransform; ++i) {
        if (!isWholeBetween(axes[i], 1, layout.numDims)) raiseError(arguments.badAxesId, arguments.badAxesMessage);
        const int32_t dim = static_cast<int32_t>(axes[i]) - 1;
        // Refusing repeats also keeps numTransform at most numDims, so numOther cannot be
        // negative.
        if (isTransform[dim]) raiseError(arguments.badAxesId, arguments.badAxesMessage);
        isTransform[dim] = 1;
        layout.transformDims[i] = dim;
    }
    layout.numOther = layout.numDims - layout.numTransform;

    // Column-major strides; each is a product of sizes, so within the bound checked above.
    HostVector<int32_t> strides(static_cast<size_t>(layout.numDims));
    // Sizes {4, 5, 3} give strides 1, 4 and 20; a zero size makes every later stride 0.
    int32_t stride = 1;
    for (int32_t d = 0; d < layout.numDims; ++d) {
        strides[d] = stride;
        stride *= layout.sizes[d];
    }
    // Continuing with those sizes, axes {3, 1} give transformSizes {3, 4}, transformStrides {20,
    // 1} and transformCount 12. With no axes the count stays 1, a single location.
    for (int32_t i = 0; i < layout.numTransform; ++i) {
        const int32_t dim = layout.transformDims[i];
        layout.transformSizes.push_back(layout.sizes[dim]);
        layout.transformStrides.push_back(strides[dim]);
        layout.transformCount *= layout.sizes[dim];
    }
    for (int32_t d = 0; d < layout.numDims; ++d) {
        if (isTransform[d]) continue;
        layout.otherSizes.push_back(layout.sizes[d]);
        layout.otherStrides.push_back(strides[d]);
    }
    return layout;
}

}  // namespace axiswarp
