// The checks every call passes before a method runs, in the order that decides which error
// a caller sees first.
#pragma once

#include "host_interface.h"

void check_inputs(int numInputs, const qlArray* inputs[]);

// Raises at the first NaN of a double or single image, in storage order.
void check_for_nans(const qlArray* image);

// M must be a double scalar holding an integer (infinities pass).
void check_m(const qlArray* m);
