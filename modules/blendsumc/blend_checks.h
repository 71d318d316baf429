// Argument checks of blendsumc, in the order callers see their errors: the counts, the length
// of SCALARS, the arrays' class, size and kind, the name of the result class, and last
// whether SCALARS can be read as doubles at all.
#pragma once

#include "host_interface.h"

namespace blendsumc {

constexpr const char* OUT_OF_MEMORY_ID = "Images:blendsumc:outOfMemory";

// Makes every argument check in order and returns the class of the result.
qlClassID checkInputs(int numOutputs, qlArray* outputs[], int numInputs, const qlArray* inputs[]);

void checkSameClassAndSize(const qlArray* images);
void checkNumericRealFull(const qlArray* images);
qlClassID parseOutputClass(const qlArray* outputClass);

// The i-th array of IMAGES (0-based); a missing element is refused as an invalid array.
const qlArray* imageAt(const qlArray* images, int32_t i);

}  // namespace blendsumc
