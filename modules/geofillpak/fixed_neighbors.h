// A walker's neighbours as fixed linear offsets, for the pixels whose every neighbour lies
// inside the image: there the scans need no bounds test per offset. Offsets keep the walker's
// order, so a pixel sees its neighbours in the same order either way.
#pragma once

#include <cstdint>

#include "host_buffer.h"
#include "neighborhood.h"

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
    bool isInterior(int32_t p) const {
        const int32_t line = quotient(p, lineLength_);
        const int32_t first = p - line * lineLength_;
        return first >= lower_[0] && first < upper_[0] && interiorLines_[line] != 0;
    }

private:
    bool lineIsInterior(int32_t lineStart) const;
    // p / d without a division instruction (the queue tests a pixel per pop).
    int32_t quotient(int32_t p, int32_t d) const {
        auto q = static_cast<int32_t>(static_cast<double>(p) * inverseLineLength_);
        if (static_cast<int64_t>(q) * d > p) --q;
        else if ((q + 1) * static_cast<int64_t>(d) <= p) ++q;
        return q;
    }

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
    double inverseLineLength_ = 1;
    HostBuffer<uint8_t> interiorLines_;  // per line along the first dimension: inside in every other
};
