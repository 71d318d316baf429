// The relations between A, M, F and the two layouts that the loops index by. The caller is
// meant to keep them; since anyone can call the module, each is checked before any work.
#pragma once

#include "dim_layout.h"
#include "host_interface.h"

namespace axiswarp {

// A is full and has as many elements as SIZE_A gives; its other dimensions have the sizes of
// B's first other dimensions (extra ones of A only of size 1); M is a full double array shaped
// as B's transform sizes followed by A's transform count; F is empty or a full double array
// whose every dimension is 1 or B's size along the matching other dimension; B fits the host's
// 32-bit index range.
void checkRelations(const qlArray* A, const qlArray* M, const qlArray* F, const DimLayout& layoutA,
                    const DimLayout& layoutB);

}  // namespace axiswarp
