// Walks an image line by line (the pixels along the first dimension that share every other
// subscript): per line, the neighbours that can be inside are listed once, the pixels whose
// neighbours are all inside form one run with fixed linear offsets and no bounds tests, and
// only the few pixels at the two ends test each neighbour's first component.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>

#include "neighborhood.h"

struct NeighborLineFree {
    void operator()(NeighborLine* line) const { freeNeighborLine(line); }
};
using NeighborLinePtr = std::unique_ptr<NeighborLine, NeighborLineFree>;

// The order lines and pixels are visited in: linear order, or its reverse (the anti-raster scan).
enum class LineOrder { FORWARD, BACKWARD };

// Calls end(line, x) for each pixel x (first subscript) of a line outside its interior run and
// run(line, begin, count) once for the run, in the given order of lines and of pixels within
// them (run(...) covers its pixels where they fall in that order).
template <LineOrder Order = LineOrder::FORWARD, typename End, typename Run>
void forEachNeighborLine(const NeighborWalker* walker, End end, Run run) {
    NeighborLinePtr line(createNeighborLine(walker));
    const int32_t lines = walkerLineCount(walker);
    for (int32_t i = 0; i < lines; ++i) {
        walkerLineAt(walker, Order == LineOrder::FORWARD ? i : lines - 1 - i, line.get());
        const int32_t length = line->length;
        const int32_t begin = std::clamp(line->interiorBegin, 0, length);
        const int32_t stop = std::clamp(line->interiorEnd, begin, length);
        if constexpr (Order == LineOrder::FORWARD) {
            for (int32_t x = 0; x < begin; ++x) end(*line, x);
            if (stop > begin) run(*line, begin, stop - begin);
            for (int32_t x = stop; x < length; ++x) end(*line, x);
        } else {
            for (int32_t x = length - 1; x >= stop; --x) end(*line, x);
            if (stop > begin) run(*line, begin, stop - begin);
            for (int32_t x = begin - 1; x >= 0; --x) end(*line, x);
        }
    }
}
