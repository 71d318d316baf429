// Arrays over data the caller owns: a front end hands its own column-major block to a module
// without copying it.
#pragma once

#include "host_interface.h"

extern "C" {

// A real numeric or logical array whose data block is `data`, which the caller keeps alive and
// unchanged while the array lives. The runtime never writes or frees the block; a module that
// hands the array back in an output slot hands back a copy. Shapes are checked as for any
// array; `data` must be non-null, aligned for the class and hold every element.
qlArray* qlCreateBorrowedArray(int32_t numDims, const int32_t* dims, qlClassID classId, const void* data);
}
