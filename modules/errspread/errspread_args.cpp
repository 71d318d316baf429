/*
 * Validates the four inputs in a fixed sequence and hands back a filled ErrspreadArgs, so later
 * code can read the image planes and map values without testing them again. Each check relies on
 * raiseError not returning. The map's shape and class are settled before its values are read, and
 * the joint limit on both bit counts comes last.
 */
#include "errspread_args.h"

#include <algorithm>
#include <cmath>

#include "module_error.h"

namespace {

void checkImage(const qlArray* x) {
    // A sparse array has no full data block to read the planes from.
    if (!qlIsUint8(x) || qlIsSparse(x)) raiseError("Images:errspread:imageExpectedUINT8", "Input image must be uint8.");
    const int32_t ndims = qlGetNumberOfDimensions(x);
    if (ndims > 3) raiseError("Images:errspread:inputImageTooManyDimensions", "Input image has too many dimensions.");
    // Three dimensions mean red, green and blue planes, which planesOf finds at fixed offsets; a
    // two-dimensional image passes as gray.
    if (ndims == 3 && qlGetDimensions(x)[2] != 3)
        raiseError("Images:errspread:inputImageInvalidDimensions", "Invalid dimensions for input image.");
    if (qlIsComplex(x)) raiseError("Images:errspread:inputImageMustBeReal", "Input image must be real.");
}

void checkMapShape(const qlArray* map) {
    const int32_t m = qlGetM(map);
    if (m < 2)
        raiseError("Images:errspread:colormapExpectedAtLeast2Entries", "Colormap must have at least two entries.");
    // Colour numbers start at 0, so 65536 entries end at 65535, the largest a uint16 result holds.
    if (m > 65536)
        raiseError("Images:errspread:colormapTooManyEntries", "Colormap must not have more than 65536 entries.");
    if (qlGetN(map) != 3) raiseError("Images:errspread:colormapMustBeMby3", "Colormap must be an M-by-3 matrix.");
    if (!qlIsDouble(map) || qlIsComplex(map) || qlIsSparse(map))
        raiseError("Images:errspread:colormapMustBeReal", "Colormap must be real.");
}

bool isRealDoubleScalar(const qlArray* a) { return qlIsDouble(a) && qlGetNumberOfElements(a) == 1 && !qlIsComplex(a); }

// Truncated toward zero and range-checked while still a double, so NaN and infinities are
// refused instead of reaching an integer conversion.
int32_t bitCount(const qlArray* a, double highest, const char* lowId, const char* lowMessage, const char* highId,
                 const char* highMessage) {
    // Truncation comes before the range tests: 10.9 passes as 10 for Qm, while 0.9 becomes 0 and
    // is refused.
    const double bits = std::trunc(qlGetScalar(a));
    // NaN fails every comparison, so only the negated form catches it; positive infinity gets past
    // here and stops at the next test.
    if (!(bits >= 1.0)) raiseError(lowId, lowMessage);
    if (bits > highest) raiseError(highId, highMessage);
    return static_cast<int32_t>(bits);
}

void checkMapValues(const qlArray* map) {
    const double* values = qlGetPr(map);
    const int32_t count = 3 * qlGetM(map);
    // Written as a negated range test so that NaN entries are refused too.
    for (int32_t t = 0; t < count; ++t)
        if (!(values[t] >= 0.0 && values[t] <= 1.0))
            raiseError("Images:errspread:colormapOutOfRangeVals", "Colormap contains out-of-range values.");
}

}  // namespace

ErrspreadArgs checkInputs(int numInputs, const qlArray* inputs[]) {
    if (numInputs != 4) raiseError("Images:errspread:wrongNumberOfInputs", "Four input arguments are required.");
    ErrspreadArgs args{inputs[0], inputs[1], 0, 0};
    checkImage(args.image);
    checkMapShape(args.map);
    if (!isRealDoubleScalar(inputs[2]))
        raiseError("Images:errspread:qmMustBeRealDoubleScalar", "Qm must be a real double scalar.");
    if (!isRealDoubleScalar(inputs[3]))
        raiseError("Images:errspread:qeMustBeRealDoubleScalar", "Qe must be a real double scalar.");
    args.qm = bitCount(inputs[2], 10.0, "Images:errspread:qmMustBeAtLeastOne", "Qm must be at least 1.",
                       "Images:errspread:qmMustBeLessThanTen", "Qm must be no greater than 10.");
    args.qe = bitCount(inputs[3], 31.0, "Images:errspread:qeMustBeAtLeastOne", "Qe must be at least 1.",
                       "Images:errspread:qeMustBeNotGreaterThan31", "Qe must be no greater than 31.");
    checkMapValues(args.map);
    // Qm is at most 10 by now, so only a Qe of 16 to 31 ends here, and only after the map's values
    // have passed. At 15 bits a squared distance stays below 3 * 2^30, which fits in 32 unsigned
    // bits.
    if (std::max(args.qm, args.qe) > MAX_COLOR_BITS)
        raiseError("Images:errspread:quantizationTooFine",
                   "max(Qm, Qe) must be no greater than 15: finer quantization overflows the 32-bit colour distances.");
    return args;
}
