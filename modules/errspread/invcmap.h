// Inverse colour map: for every cell of a regular colour grid, the colour map entry nearest to
// the cell's centre, built by an incremental scan outward from each colour's own cell.
#pragma once

#include <cstdint>

// numColors colours in mapInt (all red values, then all green, then all blue), each channel in
// p-bit units (0 ... 2^p - 1), p >= qm. distances and inverseMap hold 2^(3*qm) entries each;
// distances is scratch, inverseMap receives each cell's colour number (cell (r, g, b) at
// r*side*side + g*side + b, side = 2^qm). Of equally near colours the lower number wins.
// p must stay below 16 so the squared distances fit in 32 bits.
void buildInverseColormap(int32_t numColors, const int32_t* mapInt, int32_t qm, int32_t p, uint32_t* distances,
                          int32_t* inverseMap);
