// Flat dilation and erosion by a straight run of mask elements along one dimension, at a
// cost per element that does not depend on the run's length: each line is cut into blocks
// of L, scanned forward and backward within each block, and every window of L is the merge
// of one forward and one backward value. Many lines go through these steps side by side.
#pragma once

#include <cstdint>

#include "host_interface.h"

// True when the mask's nonzero elements form one unbroken run along a single dimension d:
// L elements long, with e of them before the mask's centre (e may be negative or >= L).
bool is_line_nhood(const qlArray* mask, int32_t* d, int32_t* L, int32_t* e);

// Flat dilation (maximum over x - o) and erosion (minimum over x + o) of `image` by the run
// into `result`, an array of the image's class and size.
void flat_line_dilate(const qlArray* image, qlArray* result, int32_t d, int32_t L, int32_t e);
void flat_line_erode(const qlArray* image, qlArray* result, int32_t d, int32_t L, int32_t e);

// before = product of the sizes below dimension k, n = size of k (1 beyond the array's
// dimensions), after = product of the sizes above k.
void split_dims(int32_t numDims, const int32_t* dims, int32_t k, int32_t* before, int32_t* n, int32_t* after);
