// Binary dilation and erosion of a logical image of any dimension count by any neighbourhood.
#pragma once

#include <cstdint>

#include "host_interface.h"
#include "neighborhood.h"

// out(x) is true when some in-image x - o is true; `reflected` is the walker of the negated
// offsets, whose neighbours of x are those x - o.
void binary_dilate_core(const qlLogical* in, qlLogical* out, int32_t numElements, NeighborWalker* reflected);

// A pixel stays true only while every in-image neighbour is true; outside counts as true.
void binary_erode_core(const qlLogical* in, qlLogical* out, int32_t numElements, NeighborWalker* walker);
