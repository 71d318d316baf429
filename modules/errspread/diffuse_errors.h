// Image quantisation through the inverse colour map: a plain lookup, or Floyd-Steinberg error
// diffusion in integers when the error precision is at least the map's.
#pragma once

#include <cstddef>
#include <cstdint>

// An 8-bit image as three planes of rows*cols bytes, column-major; a gray image passes the same
// plane three times.
struct ColorPlanes {
    const uint8_t* red;
    const uint8_t* green;
    const uint8_t* blue;
    int32_t rows;
    int32_t cols;
};

// The whole inverse colour map, built beforehand in the result's own element type (uint8 for
// up to 256 colours, else uint16).
template <typename Index>
struct WholeColormap {
    const Index* cells;  // 2^(3*qm) cells, each its colour's number
    int32_t qm;
    Index at(int32_t r, int32_t g, int32_t b) const { return cells[(r << 2 * qm) + (g << qm) + b]; }
};

// The inverse colour map (WholeColormap, or one whose at(r, g, b) finds entries on demand)
// and the colour map in P-bit units, P = max(qm, qe).
template <typename Index, typename Cells>
struct ColorLookup {
    Cells* cells;
    const int32_t* colorValues;  // red, green and blue of colour c at 3c, 3c + 1, 3c + 2
    int32_t qm;
    int32_t qe;
};

// Work memory of the diffusion, owned by the caller; unused without diffusion.
struct DiffusionWork {
    int32_t* tables;  // 4 * 2 * 2^qe entries: the tables for 1/16, 3/16, 5/16 and 7/16
    int32_t* lines;   // lineBufferEntries(rows): three lines of three channels each
};

// Each line buffer has a spare entry before and after the line, where the shares of errors
// that would leave the picture at its top and bottom edges land unread.
inline std::size_t lineBufferEntries(int32_t rows) { return 9 * (static_cast<std::size_t>(rows) + 2); }

bool diffusesErrors(int32_t qm, int32_t qe);

// Writes the colour number of pixel (i, j) at indices[i + j*rows].
template <typename Index, typename Cells>
void diffuseErrors(const ColorPlanes& image, const ColorLookup<Index, Cells>& lookup, const DiffusionWork& work,
                   Index* indices);
