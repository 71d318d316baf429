#include "linear_combination.h"

#include <cstdint>

#include "class_conversion.h"

namespace blendsumc {

namespace {

[[noreturn]] void raiseUnsupportedType() {
    pakErrMsgIdAndTxt("Images:blendsumc:unsuppDataType", "%s", "Unsupported data type.");
}

}  // namespace

// Elements go in blocks: each image is read as a stream into the block's running sums, which
// vectorises, and every element still adds its terms in image order, so the sums are those of the
// element-by-element loop.
template <typename In, typename Out>
void LinearCombination::weightedSum(const double* scalars, const void* const* images, void* result) const {
    constexpr int32_t BLOCK = 512;
    const double offset = scalarCount == imageCount ? 0.0 : scalars[scalarCount - 1];
    const auto* const* inputs = reinterpret_cast<const In* const*>(images);
    auto* out = static_cast<Out*>(result);
    // Locals, because stores through a byte-sized Out may alias the fields.
    const int32_t n = imageCount;
    const int32_t count = elementCount;
    double sums[BLOCK];
    // Stepping by the block's own length never passes count, so the index cannot overflow
    // for arrays near the 32-bit element limit.
    for (int32_t start = 0, length = 0; start < count; start += length) {
        length = count - start < BLOCK ? count - start : BLOCK;
        for (int32_t k = 0; k < length; ++k) sums[k] = 0.0;
        for (int32_t j = 0; j < n; ++j) {
            const In* in = inputs[j] + start;
            const double weight = scalars[j];
            for (int32_t k = 0; k < length; ++k) sums[k] += static_cast<double>(in[k]) * weight;
        }
        convertBlock<Out>(sums, offset, out + start, length);
    }
}

template <typename In>
void LinearCombination::combineInto(const double* scalars, const void* const* images, void* result) const {
    switch (outputClass) {
        case qlUINT8_CLASS: return weightedSum<In, uint8_t>(scalars, images, result);
        case qlINT8_CLASS: return weightedSum<In, int8_t>(scalars, images, result);
        case qlUINT16_CLASS: return weightedSum<In, uint16_t>(scalars, images, result);
        case qlINT16_CLASS: return weightedSum<In, int16_t>(scalars, images, result);
        case qlUINT32_CLASS: return weightedSum<In, uint32_t>(scalars, images, result);
        case qlINT32_CLASS: return weightedSum<In, int32_t>(scalars, images, result);
        case qlSINGLE_CLASS: return weightedSum<In, float>(scalars, images, result);
        case qlDOUBLE_CLASS: return weightedSum<In, double>(scalars, images, result);
        default: raiseUnsupportedType();
    }
}

void LinearCombination::combine(const double* scalars, const void* const* images, void* result) const {
    switch (inputClass) {
        case qlLOGICAL_CLASS:  // one byte, 0 or 1
        case qlUINT8_CLASS: return combineInto<uint8_t>(scalars, images, result);
        case qlINT8_CLASS: return combineInto<int8_t>(scalars, images, result);
        case qlUINT16_CLASS: return combineInto<uint16_t>(scalars, images, result);
        case qlINT16_CLASS: return combineInto<int16_t>(scalars, images, result);
        case qlUINT32_CLASS: return combineInto<uint32_t>(scalars, images, result);
        case qlINT32_CLASS: return combineInto<int32_t>(scalars, images, result);
        case qlSINGLE_CLASS: return combineInto<float>(scalars, images, result);
        case qlDOUBLE_CLASS: return combineInto<double>(scalars, images, result);
        default: raiseUnsupportedType();
    }
}

}  // namespace blendsumc
