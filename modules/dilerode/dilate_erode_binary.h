// Binary dilation and erosion of a logical image of any dimension count, one pixel at a
// time through the neighbour walker.
#pragma once

#include <cstdint>

#include "host_interface.h"
#include "neighborhood.h"

// Scatters every true pixel to the in-image pixels its offsets reach (out starts all false).
void binary_dilate_core(const qlLogical* in, qlLogical* out, int32_t numElements, NeighborWalker* walker);

// A pixel stays true only while every in-image neighbour is true; outside counts as true.
void binary_erode_core(const qlLogical* in, qlLogical* out, int32_t numElements, NeighborWalker* walker);
