#include "linear_combination.h"

#include <cstdint>

#include "cpu_dispatch.h"
#include "element_type.h"
#include "module_error.h"
#include "weighted_sum.h"
#include "weighted_sum_fixed.h"
#include "weighted_sum_vector.h"

namespace blendsumc {

namespace {

[[noreturn]] void raiseUnsupportedType() { raiseError("Images:blendsumc:unsuppDataType", "Unsupported data type."); }

template <typename In, typename Out>
void weightedSum(const SumTerms& terms, void* result) {
    Out* out = static_cast<Out*>(result);
    if (!cpuHasAvx2()) return sumSse2<In, Out>(terms, out);
    if (const auto fixedPoint = fixedPointTerms<In>(terms)) return sumFixedPointAvx2<In, Out>(terms, *fixedPoint, out);
    sumAvx2<In, Out>(terms, out);
}

}  // namespace

void LinearCombination::combine(const double* scalars, const void* const* images, void* result) const {
    const double offset = scalarCount == imageCount ? 0.0 : scalars[scalarCount - 1];
    const SumTerms terms{scalars, offset, images, imageCount, elementCount};
    const auto forInput = [&]<typename In>() {
        const auto forOutput = [&]<typename Out>() { weightedSum<In, Out>(terms, result); };
        withElementType<uint8_t, int8_t, uint16_t, int16_t, uint32_t, int32_t, float, double>(
            outputClass, forOutput, raiseUnsupportedType);
    };
    // Logical elements are bytes of 0 or 1 and share the uint8 kernels.
    withElementType<uint8_t, LogicalElements, int8_t, uint16_t, int16_t, uint32_t, int32_t, float, double>(
        inputClass, forInput, raiseUnsupportedType);
}

}  // namespace blendsumc
