#include "linear_combination.h"

#include <cstdint>

#include "blend_checks.h"
#include "cpu_dispatch.h"
#include "host_buffer.h"
#include "parallel_for.h"
#include "element_type.h"
#include "module_error.h"
#include "weighted_sum.h"
#include "weighted_sum_fixed.h"
#include "weighted_sum_vector.h"

namespace blendsumc {

namespace {

[[noreturn]] void raiseUnsupportedType() { raiseError("Images:blendsumc:unsuppDataType", "Unsupported data type."); }

// Elements a piece of the parallel loop takes at least: below that, threads cost more than
// they save.
constexpr int64_t PIECE_GRAIN = 1 << 16;

template <typename In, typename Out>
void sumRun(const SumTerms& terms, const std::optional<FixedPointTerms>& fixedPoint, Out* out) {
    if (!cpuHasAvx2()) return sumSse2<In, Out>(terms, out);
    if (fixedPoint) return sumFixedPointAvx2<In, Out>(terms, *fixedPoint, out);
    sumAvx2<In, Out>(terms, out);
}

// Each element's sum stands alone, so runs of elements go to the threads; each run reads its
// images through a table of its own, filled here before the threads start.
template <typename In, typename Out>
void weightedSum(const SumTerms& terms, void* result) {
    Out* out = static_cast<Out*>(result);
    const auto fixedPoint = fixedPointTerms<In>(terms);
    const parallel::Pieces split = parallel::splitIntoPieces(terms.elementCount, PIECE_GRAIN, 64);
    if (split.pieces <= 1) return sumRun<In, Out>(terms, fixedPoint, out);
    const size_t images = static_cast<size_t>(terms.imageCount);
    const auto tables =
        makeUninitialisedHostBuffer<const void*>(static_cast<size_t>(split.pieces) * images, OUT_OF_MEMORY_ID);
    for (int64_t p = 0; p < split.pieces; ++p)
        for (size_t j = 0; j < images; ++j)
            tables[static_cast<size_t>(p) * images + j] = static_cast<const In*>(terms.images[j]) + split.begin(p);
    parallel::forEachPiece(split, [&](int64_t p) {
        SumTerms run = terms;
        run.images = &tables[static_cast<size_t>(p) * images];
        run.elementCount = static_cast<int32_t>(split.end(p) - split.begin(p));
        sumRun<In, Out>(run, fixedPoint, out + split.begin(p));
    });
}

}  // namespace

void LinearCombination::combine(const double* scalars, const void* const* images, void* result) const {
    const double offset = scalarCount == imageCount ? 0.0 : scalars[scalarCount - 1];
    const SumTerms terms{scalars, offset, images, imageCount, elementCount};
    const auto forInput = [&]<typename In>() {
        const auto forOutput = [&]<typename Out>() { weightedSum<In, Out>(terms, result); };
        withElementType<uint8_t, int8_t, uint16_t, int16_t, uint32_t, int32_t, float, double>(outputClass, forOutput,
                                                                                              raiseUnsupportedType);
    };
    // Logical elements are bytes of 0 or 1 and share the uint8 kernels.
    withElementType<uint8_t, LogicalElements, int8_t, uint16_t, int16_t, uint32_t, int32_t, float, double>(
        inputClass, forInput, raiseUnsupportedType);
}

}  // namespace blendsumc
