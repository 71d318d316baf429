// The weighted sum of n same-sized arrays plus an optional offset, one kernel per pair of
// input element type and result class.
#pragma once

#include "host_interface.h"

namespace blendsumc {

class LinearCombination {
public:
    qlClassID inputClass = qlDOUBLE_CLASS;
    qlClassID outputClass = qlDOUBLE_CLASS;
    int32_t elementCount = 0;
    int32_t imageCount = 0;
    int32_t scalarCount = 0;

    // Chooses the kernel by inputClass, then by outputClass, and runs it once over the result.
    void combine(const double* scalars, const void* const* images, void* result) const;

    template <typename In, typename Out>
    void weightedSum(const double* scalars, const void* const* images, void* result) const;

private:
    template <typename In>
    void combineInto(const double* scalars, const void* const* images, void* result) const;
};

}  // namespace blendsumc
