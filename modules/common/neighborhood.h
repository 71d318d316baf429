// Neighbourhoods: offset lists built from a mask or a connectivity, and a walker that
// yields the in-bounds neighbours of one pixel at a time of a column-major N-D image.
// All memory comes from the host allocator; every error ends the call through
// pakErrMsgIdAndTxt.
#pragma once

#include <cstdint>

#include "host_interface.h"

// Offset vectors, neighbour-major: component k of neighbour i is offsets[i * numDims + k].
// Component 0 is the row. The order of the vectors is the column-major order of the mask
// elements they came from; consumers visit neighbours in that order.
struct Neighborhood {
    int32_t* offsets;
    int32_t numNeighbors;
    int32_t numDims;
};

// Iterator over the in-bounds neighbours of one pixel. Keeps its own copies, so the
// Neighborhood it came from may be freed once the walker exists.
struct NeighborWalker {
    int32_t* offsets;        // numNeighbors x numDims, padded with zero components
    int32_t* linearOffsets;  // numNeighbors: linear index difference of each offset
    int32_t* imageSize;      // numDims, padded with 1
    int32_t* strides;        // numDims + 1; the last entry is the number of pixels
    int32_t* position;       // numDims: subscripts of the current pixel
    int32_t pixel;           // -1 when there is no current pixel
    uint8_t* active;         // numNeighbors: 0 = switched off by the drop flags
    int32_t cursor;          // next neighbour to consider
    int32_t numNeighbors;
    int32_t numDims;  // larger of the neighbourhood's and the image's counts
};

// Centre rules: where the zero offset lies in a mask dimension of size s.
constexpr int CENTER_MIDDLE_HIGH = 0;  // floor(s / 2)
constexpr int CENTER_MIDDLE_LOW = 2;   // floor((s - 1) / 2)
constexpr int CENTER_FIRST = 4;        // 0 (also used for any unknown rule)
constexpr int CENTER_LAST = 8;         // s - 1

// Drop flags for createWalker (a bit set).
constexpr unsigned DROP_PRECEDING = 1;  // offsets before the centre in scan order
constexpr unsigned DROP_FOLLOWING = 2;  // offsets after the centre in scan order
constexpr unsigned DROP_CENTER = 4;     // the all-zero offset

// Raises the DOMAIN errors unless domain is a real, non-sparse double array of 0s and 1s
// or one of the scalars 0, 1, 4, 6, 8, 18, 26.
void validateDomain(const qlArray* domain);

// Number of nonzero elements of a logical, double, single or 8/16/32-bit integer array.
int32_t countNonzeros(const qlArray* array);

// New neighbourhood from a mask (centre by the given rule) or a connectivity scalar.
Neighborhood* neighborhoodFromDomain(const qlArray* domain, int centerRule);

// New neighbourhood for connectivity 4, 8 (2-D) or 6, 18, 26 (3-D), centre included.
Neighborhood* connectivityNeighborhood(int32_t connectivity);

// New neighbourhood of all 3^numDims vectors of {-1, 0, 1}^numDims, centre included.
Neighborhood* fullNeighborhood(int32_t numDims);

// Negates every component in place; the order of the vectors is kept.
void reflectNeighborhood(Neighborhood* nh);

void freeNeighborhood(Neighborhood* nh);

// New walker of nh over an image of the given size; flags are DROP_* bits.
NeighborWalker* createWalker(const Neighborhood* nh, const int32_t* imageDims, int32_t imageNumDims, unsigned flags);

// Makes p the current pixel and restarts its neighbour list.
void walkerMoveTo(NeighborWalker* w, int32_t p);

// Next in-bounds active neighbour of the current pixel: its linear index and, when which
// is not null, its number in the neighbourhood's list. False when the list is exhausted.
bool walkerNextNeighbor(NeighborWalker* w, int32_t* index, int32_t* which = nullptr);

void freeWalker(NeighborWalker* w);

// The neighbours of one line of pixels: the pixels along the first dimension that share all
// other subscripts. Which neighbours can be inside depends on the line only through those
// other subscripts, and along the line only through the first component; so the fast loops
// decide once per line what the walker decides per pixel and neighbour, with the same result.
struct NeighborLine {
    int32_t* linearOffsets;  // of the neighbours inside in every dimension but the first
    int32_t* rowOffsets;     // their first components
    int32_t* which;          // their numbers in the neighbourhood's list, in list order
    int32_t count;
    int32_t first;   // linear index of the line's first pixel
    int32_t length;  // number of pixels in the line (the image's first size)
    // First subscripts [interiorBegin, interiorEnd) for which every listed neighbour is
    // inside; empty (begin >= end) when no pixel of the line has them all.
    int32_t interiorBegin;
    int32_t interiorEnd;
};

// A line record with room for every neighbour of the walker; nothing is allocated per line.
NeighborLine* createNeighborLine(const NeighborWalker* w);

// Number of lines of the walker's image (0 when it has no pixels).
int32_t walkerLineCount(const NeighborWalker* w);

// Fills `line` for line number `index` (0 .. walkerLineCount - 1, in linear order) with the
// walker's active neighbours that are inside there, in list order.
void walkerLineAt(const NeighborWalker* w, int32_t index, NeighborLine* line);

// True when pixel `x` of the line (its first subscript) has neighbour k of the line inside.
inline bool lineNeighborInside(const NeighborLine* line, int32_t k, int32_t x) {
    const int64_t q = int64_t{x} + line->rowOffsets[k];
    return q >= 0 && q < line->length;
}

void freeNeighborLine(NeighborLine* line);

// Negative when the offset precedes the centre in column-major scan order, positive when
// it follows it, 0 only for the zero vector, whatever the image size.
int32_t offsetScanSide(const int32_t* offset, int32_t numDims);
