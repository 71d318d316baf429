// Argument checks of blendsumc: counts, the IMAGES cell and SCALARS, the arrays' class, size
// and kind, and the name of the result class.
#pragma once

#include "host_interface.h"

namespace blendsumc {

// Makes every argument check in order and returns the class of the result.
qlClassID checkInputs(int numOutputs, qlArray* outputs[], int numInputs, const qlArray* inputs[]);

void checkSameClassAndSize(const qlArray* images);
void checkNumericRealFull(const qlArray* images);
qlClassID parseOutputClass(const qlArray* outputClass);

// The i-th array of IMAGES (0-based); a missing element is refused as an invalid array.
const qlArray* imageAt(const qlArray* images, int32_t i);

[[noreturn]] void raiseOutOfMemory();

}  // namespace blendsumc
