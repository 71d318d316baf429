// Inverse colour map: for every cell of a regular colour grid, the colour map entry nearest to
// the cell's centre, built by an incremental scan outward from each colour's own cell.
//
// Why the scan finds every cell. When colour c is placed, the cells it takes are those whose
// centre is strictly nearer to c than to every earlier colour k. Each condition
// |x - c|^2 < |x - k|^2 is an open half-space in x (the squares cancel), so the cells c takes
// are the grid centres inside one convex region R. (With one-unit cells every distance is off
// by the same 3/4, which changes no comparison; P-bit distances stay below 2^32 for P <= 15.)
//
// - Along blue, within one row (red and green fixed), R is an interval: the run of claimed
//   cells is contiguous, so the blue scan fills outward from its first claimed cell and stops
//   at the first cell it does not take.
// - The blue limits narrow from row to row, and that is safe: going away from the home row in
//   one direction, the upper end of R's interval in a row is a concave function of green (the
//   top edge of a convex set). The last claimed cell of a row is that end rounded down to the
//   grid, so when it drops from one claimed row to a later one, the end itself has dropped,
//   and by concavity it never rises again further out. No later row in that direction holds a
//   claimed cell above it, and the limit loses nothing. The lower end is convex and the same
//   holds upside down. The limits restart for each direction of each plane.
// - Rows and planes are different: they are slices of R at grid centres, and a slice can cross
//   R between centres and so hold no claimed cell while slices further out do (a thin, slanted
//   R). So the green and red scans do not stop at the first slice without a claim after a
//   claimed one, as a simple outward scan would; they go on through every slice that comes
//   near R (see nearMiss in the unit) and stop only at one that does not. For the same reason
//   the rows claimed in one plane do not bound the rows of the next, and the green limits are
//   not narrowed.
#pragma once

#include <cstdint>

// numColors colours in mapInt (all red values, then all green, then all blue), each channel in
// p-bit units (0 ... 2^p - 1), p >= qm. distances and inverseMap hold 2^(3*qm) entries each;
// distances is scratch, inverseMap receives each cell's colour number (cell (r, g, b) at
// r*side*side + g*side + b, side = 2^qm). Of equally near colours the lower number wins.
// p must stay below 16 so the squared distances fit in 32 bits.
void buildInverseColormap(int32_t numColors, const int32_t* mapInt, int32_t qm, int32_t p, uint32_t* distances,
                          int32_t* inverseMap);
