// The weighted sum of n same-sized arrays plus an offset, converted to the result class:
// the plain element-by-element routine, which defines the result, and the vector routines
// (weighted_sum_vector.h, weighted_sum_fixed.h) give the same bits faster.
#pragma once

#include <cstdint>

#include "class_conversion.h"

namespace blendsumc {

struct SumTerms {
    const double* weights;      // one per image, in image order
    double offset;              // added after every product; +0 when there is none
    const void* const* images;  // data blocks of A1 ... An
    int32_t imageCount;
    int32_t elementCount;
};

// The element at i: s = +0, s = s + Aj[i] * wj for j in order, v = s + offset, converted.
template <typename In, typename Out>
Out sumAt(const SumTerms& t, int32_t i) {
    double s = +0.0;
    for (int32_t j = 0; j < t.imageCount; ++j)
        s = s + static_cast<double>(static_cast<const In*>(t.images[j])[i]) * t.weights[j];
    return convertTo<Out>(s + t.offset);
}

// Elements first ... count - 1 the plain way: the reference, and the vector routines' tail.
template <typename In, typename Out>
void sumPlain(const SumTerms& t, Out* out, int32_t first = 0) {
    for (int32_t i = first; i < t.elementCount; ++i) out[i] = sumAt<In, Out>(t, i);
}

}  // namespace blendsumc
