// Logical images of two dimensions go through the packed moves: 32 rows to a word, so each
// offset moves 32 pixels at a time. Packing reads each byte as 0 or nonzero and leaves the
// bits beyond the rows 0; unpacking writes 0 and 1 for the rows only.
#pragma once

#include <cstdint>

#include "host_interface.h"

// The ceil(rows / 32) words of one column.
using PackColumn = void (*)(const qlLogical* column, int32_t rows, uint32_t* words);
using UnpackColumn = void (*)(const uint32_t* words, int32_t rows, qlLogical* column);

// The build for this processor, and the two builds it chooses from.
PackColumn packColumnKernel();
UnpackColumn unpackColumnKernel();
void packColumnBaseline(const qlLogical* column, int32_t rows, uint32_t* words);
void packColumnAvx2(const qlLogical* column, int32_t rows, uint32_t* words);
void unpackColumnBaseline(const uint32_t* words, int32_t rows, qlLogical* column);
void unpackColumnAvx2(const uint32_t* words, int32_t rows, qlLogical* column);
