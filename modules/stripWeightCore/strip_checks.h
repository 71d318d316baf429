// Argument checks of stripWeightCore, in the order callers see their errors, and the guard
// that keeps every index inside the image's rows.
#pragma once

#include <cstdint>

#include "host_interface.h"

enum Input { IMAGE = 0, WEIGHTS = 1, INDICES = 2 };

void checkArguments(int numInputs, const qlArray* inputs[]);

// An index outside the image's rows would read past its column, so it is refused whenever any
// column is going to be read.
void checkIndicesInRange(const int32_t* indices, int32_t P, int32_t Q, int32_t M, int64_t columns);
