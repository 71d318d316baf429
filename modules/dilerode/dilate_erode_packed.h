// Binary dilation and erosion of a 2-D image packed 32 rows to a uint32 word: bit b of word w
// of a column is row 32w + b. Each offset moves a whole word with two shifted ORs.
#pragma once

#include <cstdint>

#include "host_interface.h"

// Offsets of the nonzero elements of a 2-D mask in column-major order, centred at
// (floor((R-1)/2), floor((C-1)/2)): `count` row offsets, then `count` column offsets.
// The list comes from qlCalloc; the caller releases it with qlFree.
void packed_offsets(const qlArray* mask, int32_t* count, double** offsets);

// Scatters every set bit to the pixels its offsets reach; out starts all zero.
void packed_dilate_core(const uint32_t* in, uint32_t* out, int32_t W, int32_t N, const double* offsets, int32_t count);

// Complement of the reflected dilation of the complement. M (finite, nonnegative; its whole part counts)
// gives the valid bits of each column's last word; the rows beyond it come out false.
void packed_erode_core(const uint32_t* in, uint32_t* out, int32_t W, int32_t N, double* offsets, int32_t count,
                       double M);
