// A walker's neighbours as fixed linear offsets, for the pixels whose every neighbour lies
// inside the image: there the scans need no bounds test per offset. Offsets keep the walker's
// order, so a pixel sees its neighbours in the same order either way.
#pragma once

#include <cstdint>

#include "host_buffer.h"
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

    // Linear indices [begin, end) of the interior run of the line that starts at `lineStart`
    // (a pixel whose first subscript is 0); empty when the line has no interior pixel.
    void interiorRun(int32_t lineStart, int32_t* begin, int32_t* end) const;
    // Builds the bit map on first use; n is the number of pixels.
    InteriorTest interiorTest(int32_t n);

private:
    bool lineIsInterior(int32_t lineStart) const;

    int32_t count_ = 0;
    int32_t lineCount_ = 0;
    int32_t numDims_ = 0;
    HostBuffer<int32_t> offsets_;
    HostBuffer<int32_t> lineOffsets_;
    HostBuffer<int32_t> crossOffsets_;
    HostBuffer<int32_t> lower_;  // per dimension: first subscript with every neighbour inside
    HostBuffer<int32_t> upper_;  // per dimension: one past the last such subscript
    HostBuffer<int32_t> strides_;
    int32_t lineLength_ = 1;
    HostBuffer<uint8_t> interiorLines_;  // per line along the first dimension: inside in every other
    HostBuffer<uint64_t> interiorBits_;
};
