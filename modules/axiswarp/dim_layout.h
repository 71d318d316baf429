// The split of an array's dimensions into transform dimensions (resampled through M) and
// other dimensions (slices that share the weights), with their sizes and strides.
#pragma once

#include <cstdint>

#include "host_interface.h"
#include "host_vector.h"

namespace axiswarp {

struct DimLayout {
    int32_t numDims = 0;
    int32_t numTransform = 0;
    int32_t numOther = 0;
    int32_t transformCount = 1;
    HostVector<int32_t> sizes;
    HostVector<int32_t> transformDims;  // 0-based
    HostVector<int32_t> transformSizes;
    HostVector<int32_t> otherSizes;
    HostVector<int32_t> transformStrides;
    HostVector<int32_t> otherStrides;
};

// Which argument pair a layout comes from, for the refusals of a broken size or axis vector.
struct LayoutArguments {
    const char* badSizeId;
    const char* badSizeMessage;
    const char* badAxesId;
    const char* badAxesMessage;
    const char* tooLargeId;
    const char* tooLargeMessage;
};

extern const LayoutArguments LAYOUT_A;
extern const LayoutArguments LAYOUT_B;

// The layout of sizes S with transform dimensions T (1-based). Sizes must be whole numbers from
// 0 to 2^31 - 1, the dimension numbers distinct and within S, and the product of the nonzero
// sizes within 32 bits (so every stride and count is): anything else is refused, since the
// loops index with these values.
DimLayout makeDimLayout(const qlArray* S, const qlArray* T, const LayoutArguments& arguments);

}  // namespace axiswarp
