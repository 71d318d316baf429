/*
 * Asks the processor for AVX2 once and otherwise settles on SSE2, never PLAIN.
 */
#include "weighted_sum.h"

namespace blendsumc {

VectorWidth widestVectorWidth() {
    static const VectorWidth widest = __builtin_cpu_supports("avx2") ? VectorWidth::AVX2 : VectorWidth::SSE2;
    return widest;
}

}  // namespace blendsumc
