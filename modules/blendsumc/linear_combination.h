// A linear combination, one instance per call: the classes and counts of one call, and
// the choice of the kernel for its pair of input element type and result class.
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

    // Chooses the kernel by inputClass, then by outputClass, and runs it once over the result;
    // a class without a kernel ends the call with the unsupported-data-type error.
    void combine(const double* scalars, const void* const* images, void* result) const;
};

}  // namespace blendsumc
