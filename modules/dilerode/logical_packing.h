// Logical images of two dimensions go through the packed methods: 32 rows to a word, so each
// offset moves 32 pixels at a time. Packing reads each byte as 0 or nonzero; unpacking writes
// 0 and 1 and leaves out the rows beyond the image.
#pragma once

#include <cstdint>

#include "host_interface.h"

// W = ceil(rows / 32) words per column; bits beyond the rows are 0.
void packLogical(const qlLogical* in, int32_t rows, int32_t columns, uint32_t* words);

void unpackLogical(const uint32_t* words, int32_t rows, int32_t columns, qlLogical* out);
