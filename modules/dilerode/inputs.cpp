#include "inputs.h"

#include <cmath>

#include "array_shape.h"
#include "errors.h"
#include "identities.h"
#include "neighborhood.h"

namespace {

// The same test as qlIsNaN (a value unequal to itself), inline and a block at a time, so that
// the check does not cost more than the method it guards; the first NaN decides alike.
template <typename T>
bool containsNaN(const qlArray* image) {
    const T* data = static_cast<const T*>(qlGetData(image));
    const int32_t count = qlGetNumberOfElements(image);
    constexpr int32_t BLOCK = 1024;
    for (int32_t start = 0; start < count; start += BLOCK) {
        const int32_t end = count - start < BLOCK ? count : start + BLOCK;
        bool found = false;
        for (int32_t i = start; i < end; ++i) found |= data[i] != data[i];
        if (found) return true;
    }
    return false;
}

void checkImage(const qlArray* image) {
    if (!qlIsNumeric(image) && !qlIsLogical(image))
        raiseError("Images:dilerode:inputImageMustBeNumericOrLogical", "Input image must be numeric or logical.");
    if (qlIsSparse(image)) raiseError("Images:dilerode:inputImageMustBeNonsparse", "Input image must not be sparse.");
    if (qlIsComplex(image)) raiseError("Images:dilerode:inputImageMustBeReal", "Input image must be real.");
    if (qlIsDouble(image) || qlIsSingle(image)) check_for_nans(image);
}

void checkHeight(const qlArray* height, const qlArray* domain) {
    if (qlIsSparse(height)) raiseError("Images:dilerode:heightMustBeNonsparse", "Height must not be sparse.");
    if (!qlIsDouble(height)) raiseError("Images:dilerode:heightMustBeDoubleArray", "Height must be a double array.");
    if (qlIsComplex(height)) raiseError("Images:dilerode:heightMustBeReal", "Height must be real.");
    if (!sameSize(domain, height))
        raiseError("Images:dilerode:nhoodAndHeightMustHaveSameSize",
                   "Neighborhood and height must have the same size.");
}

// M must be a double scalar holding an integer (infinities pass).
void check_m(const qlArray* m) {
    if (!qlIsDouble(m) || qlGetNumberOfElements(m) != 1)
        raiseError("Images:dilerode:inputMMustBeDoubleScalar", "M must be a double scalar.");
    const double value = qlGetScalar(m);
    if (!(std::floor(value) == value)) raiseError("Images:dilerode:inputMMustBeInteger", "M must be an integer.");
}

}  // namespace

void check_for_nans(const qlArray* image) {
    const bool found = qlIsDouble(image) ? containsNaN<double>(image) : containsNaN<float>(image);
    if (found) raiseError("Images:dilerode:expectedNonnan", "Input image may not contain NaNs.");
}

void check_inputs(int numInputs, const qlArray* inputs[]) {
    if (numInputs < 4) raiseError("Images:dilerode:tooFewInputs", "Not enough input arguments.");
    if (!qlIsChar(inputs[0]))
        raiseError("Images:dilerode:firstInputMustBeMethodString", "First input argument must be a method string.");
    checkImage(inputs[1]);
    validateDomain(inputs[2]);
    checkHeight(inputs[3], inputs[2]);
    if (numInputs == 5) check_m(inputs[4]);
}

void check_logical_image(const qlArray* image, bool dilate) {
    if (qlIsLogical(image)) return;
    if (dilate)
        raiseError("Images:dilerode:inputImageMustBeLogicalForDilateMethod",
                   "Input image must be logical for dilate_binary method.");
    raiseError("Images:dilerode:inputImageMustBeLogicalForErodeMethod",
               "Input image must be logical for erode_binary method.");
}

void check_packed_image(const qlArray* image) {
    if (!qlIsUint32(image))
        raiseError("Images:dilerode:inputImageMustBeUint32ForPackedMethods",
                   "Input image must be uint32 for packed methods.");
    if (qlGetNumberOfDimensions(image) != 2)
        raiseError("Images:dilerode:inputImageMustBe2DForPackedMethods", "Input image must be 2-D for packed methods.");
}

// With six or more inputs the common checks leave M alone, so any M whose value can be read
// counts: its first element, of any numeric class (a complex one by its real part), truncated
// to a whole number (2.5 acts as 2). One without a first value to read, or a sparse one (whose
// data block does not start with its first element), is refused. An infinite or NaN M has no
// row count at all.
double packed_erosion_m(int numInputs, const qlArray* inputs[]) {
    if (numInputs < 5) raiseError("Images:dilerode:missingMForPackedErosion", "M must be provided for packed erosion.");
    const qlArray* m = inputs[4];
    if (!qlIsNumeric(m) || qlIsSparse(m) || qlGetNumberOfElements(m) == 0)
        raiseError("Images:dilerode:inputMMustBeDoubleScalar", "M must be a double scalar.");
    const double M = std::trunc(qlGetScalar(m));
    if (M < 0) raiseError("Images:dilerode:inputMMustBeNonnegative", "M must be nonnegative.");
    if (!std::isfinite(M)) raiseError("Images:dilerode:inputMMustBeInteger", "M must be an integer.");
    return M;
}

void check_packed_domain(const qlArray* domain) {
    if (qlGetNumberOfDimensions(domain) != 2)
        raiseError("Images:dilerode:nhoodMustBe2DForPackedMethods", "Neighborhood must be 2-D for packed methods.");
}

void check_flat_image(const qlArray* image) {
    // A logical image would get no values on the line path: refuse it on both paths alike.
    if (qlIsLogical(image)) raiseInvalidClass();
}

void check_nonflat_domain(const qlArray* domain) {
    // A connectivity number stands for conn + 1 offsets but comes with a single height.
    if (qlGetNumberOfElements(domain) != 1) return;
    const double value = qlGetScalar(domain);
    if (value != 0 && value != 1)
        raiseError("Images:dilerode:nonflatNeedsMask", "Nonflat methods need a neighborhood mask, not a connectivity.");
}
