// Array operations the host has beyond what the modules use: building cell, struct, text and
// sparse arrays, and destroying arrays. Used by the runtime's callers (tests, front ends).
#pragma once

#include "host_interface.h"

extern "C" {

qlArray* qlCreateCellArray(int32_t numDims, const int32_t* dims);
qlArray* qlCreateStructArray(int32_t numDims, const int32_t* dims, int32_t numFields, const char** fieldNames);
qlArray* qlCreateString(const char* utf8);
// A sparse m x n matrix with room for `capacity` stored elements, all of them zero.
qlArray* qlCreateSparseMatrix(int32_t m, int32_t n, int32_t capacity, qlClassID classId, qlComplexity complexity);
// Takes ownership of `value` (which may be null); the previous element is destroyed.
void qlSetCell(qlArray* cell, int32_t index, qlArray* value);
// Returns nonzero when the field does not exist or the index is out of range.
int qlSetField(qlArray* structArray, int32_t index, const char* name, qlArray* value);
void qlDestroyArray(qlArray* a);
const char* qlGetClassName(const qlArray* a);
}
