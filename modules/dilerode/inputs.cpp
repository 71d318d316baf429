#include "inputs.h"

#include <cmath>

#include "array_shape.h"
#include "errors.h"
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

}  // namespace

void check_for_nans(const qlArray* image) {
    const bool found = qlIsDouble(image) ? containsNaN<double>(image) : containsNaN<float>(image);
    if (found) raiseError("Images:dilerode:expectedNonnan", "Input image may not contain NaNs.");
}

void check_m(const qlArray* m) {
    if (!qlIsDouble(m) || qlGetNumberOfElements(m) != 1)
        raiseError("Images:dilerode:inputMMustBeDoubleScalar", "M must be a double scalar.");
    const double value = qlGetScalar(m);
    if (!(std::floor(value) == value)) raiseError("Images:dilerode:inputMMustBeInteger", "M must be an integer.");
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
