/*
 * Runs a dilation or erosion in which each neighbour carries its own height. The heights at the
 * mask's nonzero elements are gathered into a compact list, whose order has to agree with the
 * neighbours of the walker built from the same mask. The image's class then picks the element
 * type, and the core receives the walker, the list and a scratch block for the heights of one
 * line.
 */
#include "dilate_erode_gray_nonflat.h"

#include "element_type.h"
#include "errors.h"
#include "handlers.h"
#include "host_buffer.h"
#include "identities.h"
#include "inputs.h"
#include "neighbor_owners.h"

// Both arrays are indexed by the mask's element number, so heights needs at least as many elements
// as the mask. A mask of 1 0 1 with heights 5 6 7 gives the list 5 7 and a count of 2.
double* nonzero_heights(const qlArray* mask, const qlArray* heights, int32_t* count) {
    const double* maskValues = qlGetPr(mask);
    const double* heightValues = qlGetPr(heights);
    const int32_t numElements = qlGetNumberOfElements(mask);
    const int32_t n = countNonzeros(mask);
    auto* gathered = static_cast<double*>(checkedCalloc(static_cast<size_t>(n), sizeof(double), OUT_OF_MEMORY_ID));
    int32_t j = 0;
    for (int32_t i = 0; i < numElements; ++i)
        if (maskValues[i] != 0) gathered[j++] = heightValues[i];
    *count = n;
    return gathered;
}

namespace {

template <bool Dilate>
void runNonflat(qlArray* outputs[], const qlArray* inputs[]) {
    const qlArray* image = inputs[1];
    const qlArray* domain = inputs[2];
    check_nonflat_domain(domain);
    const qlClassID classId = qlGetClassID(image);
    qlArray* result = qlCreateNumericArray(qlGetNumberOfDimensions(image), qlGetDimensions(image), classId, qlREAL);
    WalkerPtr walker = walkerForImage(domain, image, Dilate);
    int32_t count = 0;
    HostBuffer<double> heights(nonzero_heights(domain, inputs[3], &count));
    // The extra slot keeps the request above zero bytes for a mask without nonzero elements. The
    // core writes here only when the lines form a single piece; with more pieces it allocates a
    // block for each.
    HostBuffer<double> lineHeights = makeHostBuffer<double>(static_cast<size_t>(count) + 1, OUT_OF_MEMORY_ID);

    const int32_t numElements = qlGetNumberOfElements(image);
    withElementType<double, float, int8_t, uint8_t, int16_t, uint16_t, int32_t, uint32_t>(
        classId,
        [&]<typename T>() {
            const T* in = static_cast<const T*>(qlGetData(image));
            T* out = static_cast<T*>(qlGetData(result));
            if constexpr (Dilate)
                nonflat_dilate_core(in, out, numElements, walker.get(), heights.get(), lineHeights.get());
            else nonflat_erode_core(in, out, numElements, walker.get(), heights.get(), lineHeights.get());
        },
        raiseInvalidClass);
    outputs[0] = result;
}

}  // namespace

void dilate_gray_nonflat(int, qlArray* outputs[], int, const qlArray* inputs[]) { runNonflat<true>(outputs, inputs); }

void erode_gray_nonflat(int, qlArray* outputs[], int, const qlArray* inputs[]) { runNonflat<false>(outputs, inputs); }
