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

// Calls end(line, x) for each pixel x (first subscript) of a line outside its interior run and
// run(line, begin, count) once for the run, line after line in linear order.
template <typename End, typename Run>
void forEachNeighborLine(const NeighborWalker* walker, End end, Run run) {
    NeighborLinePtr line(createNeighborLine(walker));
    const int32_t lines = walkerLineCount(walker);
    for (int32_t j = 0; j < lines; ++j) {
        walkerLineAt(walker, j, line.get());
        const int32_t length = line->length;
        const int32_t begin = std::clamp(line->interiorBegin, 0, length);
        const int32_t stop = std::clamp(line->interiorEnd, begin, length);
        for (int32_t x = 0; x < begin; ++x) end(*line, x);
        if (stop > begin) run(*line, begin, stop - begin);
        for (int32_t x = stop; x < length; ++x) end(*line, x);
    }
}
