// A neighbourhood much larger than its image lists offsets that reach past the image in some
// dimension from every pixel: no walker can ever yield them, yet each one costs its bounds
// tests at every pixel and line. Dropping them beforehand changes no result.
#pragma once

#include <cstdint>

#include "neighborhood.h"

// Keeps, in their order, only the offsets that land inside an image of the given size from
// some pixel: |component k| below size k, and 0 in dimensions beyond the image's.
void keepReachableOffsets(Neighborhood* nh, const int32_t* imageDims, int32_t imageNumDims);
