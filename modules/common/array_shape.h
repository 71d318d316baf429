// Shape comparisons shared by the modules' argument checks.
#pragma once

#include "host_interface.h"

// Same number of dimensions and the same size in each.
bool sameSize(const qlArray* a, const qlArray* b);
