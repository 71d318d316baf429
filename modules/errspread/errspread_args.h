// Argument checks of errspread, in the order callers see their errors.
#pragma once

#include <cstdint>

#include "host_interface.h"

struct ErrspreadArgs {
    const qlArray* image;
    const qlArray* map;
    int32_t qm;  // bits per channel of the inverse colour map's cells
    int32_t qe;  // bits per channel of the error arithmetic
};

// The largest bit count the 32-bit distances and error tables can serve.
constexpr int32_t MAX_COLOR_BITS = 15;

// Raises the first failing check's error; otherwise returns the inputs with Qm and Qe truncated.
ErrspreadArgs checkInputs(int numInputs, const qlArray* inputs[]);
