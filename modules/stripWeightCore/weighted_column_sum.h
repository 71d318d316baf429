// The arithmetic of resizing down the columns: each output element is a weighted sum of
// chosen input elements of the same column.
#pragma once

#include <cstdint>

// Column c of `source` (M rows) gives column c of `destination` (Q rows):
//   destination(j, c) = sum over t of source(indices(t, j), c) * weights(t, j), t = 0 … P-1
// with weights and indices P x Q column-major. Does nothing when `destination` is absent.
void weightedColumnSum(const double* source, int32_t M, int32_t N, int32_t K, double* destination, int32_t Q,
                       const double* weights, int32_t P, const int32_t* indices);
