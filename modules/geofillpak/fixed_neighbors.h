// A walker's neighbours as fixed linear offsets, for the pixels whose every neighbour lies
// inside the image: there the scans need no bounds test per offset. Offsets keep the walker's
// order, so a pixel sees its neighbours in the same order either way.
#pragma once

#include <cstdint>

#include "host_buffer.h"
#include "neighbor_lines.h"
#include "neighborhood.h"

// Whether every neighbour of a pixel lies inside, one bit per pixel: the queue asks it of
// pixels in any order, and a bit is cheaper than the pixel's subscripts.
struct InteriorTest {
    const uint64_t* bits;
    bool operator()(int32_t p) const { return (bits[p >> 6] >> (p & 63)) & 1; }
};

class FixedNeighbors {
public:
    explicit FixedNeighbors(const NeighborWalker* walker);

    int32_t count() const { return count_; }
    const int32_t* offsets() const { return offsets_.get(); }
    // The same offsets split: those within the pixel's own line (first dimension only), and the
    // rest, each in the walker's order.
    int32_t lineCount() const { return lineCount_; }
    const int32_t* lineOffsets() const { return lineOffsets_.get(); }
    int32_t crossCount() const { return count_ - lineCount_; }
    const int32_t* crossOffsets() const { return crossOffsets_.get(); }

    // True when a line of the walk lists every one of these neighbours, so that its interior run
    // may take the fixed offsets. (A line that also lists a neighbour never inside, whose first
    // component reaches past the line, has no interior run to ask about.)
    bool coversLine(const NeighborLine& line) const { return line.count == count_; }

    // Builds the bit map on first use; n is the number of pixels.
    InteriorTest interiorTest(int32_t n);

private:
    const NeighborWalker* walker_;
    int32_t count_ = 0;
    int32_t lineCount_ = 0;
    HostBuffer<int32_t> offsets_;
    HostBuffer<int32_t> lineOffsets_;
    HostBuffer<int32_t> crossOffsets_;
    HostBuffer<uint64_t> interiorBits_;
};
