// Image quantisation through the inverse colour map: a plain lookup, or Floyd-Steinberg error
// diffusion in integers when the error precision is at least the map's.
#pragma once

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

// The colour map in qe-bit or qm-bit units (whichever is larger) and its inverse map.
struct ColorLookup {
    const int32_t* inverseMap;  // 2^(3*qm) cells
    const int32_t* mapInt;      // 3*numColors channel values, red block first
    int32_t numColors;
    int32_t qm;
    int32_t qe;
};

// Work memory of the diffusion, owned by the caller; unused without diffusion.
struct DiffusionWork {
    int32_t* tables;  // 4 * 2 * 2^qe entries: the tables for 1/16, 3/16, 5/16 and 7/16
    int32_t* lines;   // 6 * rows entries: current and next line, three channels each
};

bool diffusesErrors(int32_t qm, int32_t qe);

// Writes the colour number of pixel (i, j) at indices[i + j*rows].
void diffuseErrors(const ColorPlanes& image, const ColorLookup& lookup, const DiffusionWork& work,
                   uint16_t* indices);
