// How source samples outside A are found.
#pragma once

#include "host_interface.h"

namespace axiswarp {

enum PadMethod { PAD_FILL = 0, PAD_BOUND = 1, PAD_REPLICATE = 2, PAD_CIRCULAR = 3, PAD_SYMMETRIC = 4 };

// The method named by the whole string in `padmethod` (exact case), or the padmethod errors.
PadMethod parsePadMethod(const qlArray* padmethod);

}  // namespace axiswarp
