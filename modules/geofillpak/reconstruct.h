// Reconstruction by dilation of a marker under a mask, for one element type.
#pragma once

#include <cstdint>

#include "neighborhood.h"

// Raises I (in place) to the reconstruction of I under J over n elements; refuses an I
// element above its J element.
template <typename T>
void reconstruct(T* I, const T* J, int32_t n, NeighborWalker* all, NeighborWalker* preceding,
                 NeighborWalker* following);
