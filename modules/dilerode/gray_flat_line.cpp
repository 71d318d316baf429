/*
 * Recognises masks that are a single run along one dimension and filters images by them. The
 * recogniser supplies the dimension, run length and centre offset that the dilation and erosion
 * calls expect; those calls pick the element type from the image's class and hand the raw data to
 * the shared line filter.
 */
#include "gray_flat_line.h"

#include <algorithm>

#include "element_type.h"
#include "errors.h"
#include "gray_flat_line_strips.h"

namespace {

template <bool Dilate>
void lineFilterOfClass(const qlArray* image, qlArray* result, int32_t d, int32_t L, int32_t e) {
    withElementType<double, float, int8_t, uint8_t, int16_t, uint16_t, int32_t, uint32_t, int64_t, uint64_t>(
        qlGetClassID(image),
        [&]<typename T>() {
            // The result is written as the image's type T, so both arrays must have the same class
            // and size.
            lineFilterData<T, Dilate>(static_cast<const T*>(qlGetData(image)), static_cast<T*>(qlGetData(result)),
                                      qlGetNumberOfDimensions(image), qlGetDimensions(image), d, L, e);
        },
        raiseInvalidClass);
}

}  // namespace

bool is_line_nhood(const qlArray* mask, int32_t* d, int32_t* L, int32_t* e) {
    const int32_t numElements = qlGetNumberOfElements(mask);
    if (numElements == 0) return false;
    const int32_t numDims = qlGetNumberOfDimensions(mask);
    const int32_t* dims = qlGetDimensions(mask);
    int32_t extended = 0;
    int32_t dim = 0;
    for (int32_t k = 0; k < numDims; ++k) {
        if (dims[k] != 1) {
            ++extended;
            dim = k;
        }
    }
    if (extended != 1) return false;

    const double* values = qlGetPr(mask);
    int32_t first = 0;
    while (first < numElements && values[first] == 0) ++first;
    if (first == numElements) return false;
    int32_t last = numElements - 1;
    while (values[last] == 0) --last;
    // A zero inside the run refuses the mask: 1 0 1 fails, while 0 1 1 0 passes with L = 2 and e =
    // 1 - 1 = 0.
    for (int32_t i = first + 1; i < last; ++i)
        if (values[i] == 0) return false;

    *d = dim;
    *L = last - first + 1;
    *e = (dims[dim] - 1) / 2 - first;
    return true;
}

// A dimension k past the last one gives n = 1 and puts the whole element count in before, so each
// line is a single element.
void split_dims(int32_t numDims, const int32_t* dims, int32_t k, int32_t* before, int32_t* n, int32_t* after) {
    int64_t below = 1;
    int64_t above = 1;
    for (int32_t j = 0; j < numDims; ++j) {
        if (j < k) below *= dims[j];
        if (j > k) above *= dims[j];
    }
    *before = static_cast<int32_t>(below);
    *n = k < numDims ? dims[k] : 1;
    *after = static_cast<int32_t>(above);
}

void flat_line_dilate(const qlArray* image, qlArray* result, int32_t d, int32_t L, int32_t e) {
    lineFilterOfClass<true>(image, result, d, L, e);
}

void flat_line_erode(const qlArray* image, qlArray* result, int32_t d, int32_t L, int32_t e) {
    lineFilterOfClass<false>(image, result, d, L, e);
}
