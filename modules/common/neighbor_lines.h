// Walks an image line by line (the pixels along the first dimension that share every other
// subscript): per line, the neighbours that can be inside are listed once, the pixels whose
// neighbours are all inside form one run with fixed linear offsets and no bounds tests, and
// only the few pixels at the two ends test each neighbour's first component.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>

#include "neighborhood.h"
#include "parallel_for.h"

struct NeighborLineFree {
    void operator()(NeighborLine* line) const { freeNeighborLine(line); }
};
using NeighborLinePtr = std::unique_ptr<NeighborLine, NeighborLineFree>;

// The order lines and pixels are visited in: linear order, or its reverse (the anti-raster scan).
enum class LineOrder { FORWARD, BACKWARD };

// Calls end(line, x) for each pixel x (first subscript) of lines first ... last - 1 outside
// their interior run and run(line, begin, count) once for the run, in the given order of lines
// and of pixels within them (run(...) covers its pixels where they fall in that order). `line`
// is the walk's own line record.
template <LineOrder Order = LineOrder::FORWARD, typename End, typename Run>
void forEachNeighborLineIn(const NeighborWalker* walker, NeighborLine* line, int32_t first, int32_t last, End end,
                           Run run) {
    for (int32_t i = first; i < last; ++i) {
        walkerLineAt(walker, Order == LineOrder::FORWARD ? i : last - 1 - (i - first), line);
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

// The same over every line of the image.
template <LineOrder Order = LineOrder::FORWARD, typename End, typename Run>
void forEachNeighborLine(const NeighborWalker* walker, End end, Run run) {
    NeighborLinePtr line(createNeighborLine(walker));
    forEachNeighborLineIn<Order>(walker, line.get(), 0, walkerLineCount(walker), end, run);
}

// The image's lines in runs for the threads of a parallel loop, each run some 2^16 neighbour
// visits or more, for walks whose lines are independent (each line writes only its own pixels
// and reads only the input).
inline parallel::Pieces linePieces(const NeighborWalker* walker) {
    const int64_t length = walker->numDims > 0 ? walker->imageSize[0] : 1;
    const int64_t visitsPerLine = length * (walker->numNeighbors > 0 ? walker->numNeighbors : 1);
    return parallel::splitIntoPieces(walkerLineCount(walker), (int64_t{1} << 16) / (visitsPerLine + 1) + 1);
}

// Calls walk(p, line, first, last) for each run p of `split` on the threads, each run with a
// line record of its own, made here on the calling thread.
template <typename Walk>
void forEachLinePiece(const NeighborWalker* walker, const parallel::Pieces& split, const Walk& walk) {
    if (split.pieces <= 1) {
        NeighborLinePtr line(createNeighborLine(walker));
        walk(int64_t{0}, line.get(), 0, walkerLineCount(walker));
        return;
    }
    const auto lines = std::make_unique<NeighborLinePtr[]>(static_cast<size_t>(split.pieces));
    for (int64_t p = 0; p < split.pieces; ++p) lines[p].reset(createNeighborLine(walker));
    parallel::forEachPiece(split, [&](int64_t p) {
        walk(p, lines[p].get(), static_cast<int32_t>(split.begin(p)), static_cast<int32_t>(split.end(p)));
    });
}
