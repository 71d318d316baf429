#include "fixed_neighbors.h"

#include <algorithm>

namespace {

// An identifier of our own: the offset lists and the interior map are work memory the walker
// alone did not need, and running out of it must end the call like any other allocation.
constexpr const char* OUT_OF_MEMORY_ID = "Images:geofill:outOfMemory";

// An offset that leaves the image in some dimension whatever the pixel (|component| at least
// that dimension's size) is never yielded by the walker, so it takes no part in the interior.
bool canBeInside(const NeighborWalker* w, int32_t i) {
    const int32_t* v = w->offsets + static_cast<int64_t>(i) * w->numDims;
    for (int32_t k = 0; k < w->numDims; ++k)
        if (v[k] >= w->imageSize[k] || -v[k] >= w->imageSize[k]) return false;
    return true;
}

// Sets bits [begin, end) a word at a time.
void setBits(uint64_t* bits, int32_t begin, int32_t end) {
    while (begin < end) {
        const int32_t word = begin >> 6;
        const int32_t first = begin & 63;
        const int32_t count = std::min(64 - first, end - begin);
        const uint64_t run = count == 64 ? ~uint64_t(0) : ((uint64_t(1) << count) - 1) << first;
        bits[word] |= run;
        begin += count;
    }
}

}  // namespace

FixedNeighbors::FixedNeighbors(const NeighborWalker* w) : walker_(w) {
    const size_t room = static_cast<size_t>(std::max(w->numNeighbors, 1));
    offsets_ = makeHostBuffer<int32_t>(room, OUT_OF_MEMORY_ID);
    lineOffsets_ = makeHostBuffer<int32_t>(room, OUT_OF_MEMORY_ID);
    crossOffsets_ = makeHostBuffer<int32_t>(room, OUT_OF_MEMORY_ID);
    for (int32_t i = 0; i < w->numNeighbors; ++i) {
        if (!w->active[i] || !canBeInside(w, i)) continue;
        const int32_t* v = w->offsets + static_cast<int64_t>(i) * w->numDims;
        if (std::all_of(v + 1, v + w->numDims, [](int32_t c) { return c == 0; }))
            lineOffsets_[lineCount_++] = w->linearOffsets[i];
        else crossOffsets_[count_ - lineCount_] = w->linearOffsets[i];
        offsets_[count_++] = w->linearOffsets[i];
    }
}

InteriorTest FixedNeighbors::interiorTest(int32_t n) {
    interiorBits_ = makeHostBuffer<uint64_t>(static_cast<size_t>(n) / 64 + 1, OUT_OF_MEMORY_ID);
    uint64_t* bits = interiorBits_.get();
    forEachNeighborLine(
        walker_, [](const NeighborLine&, int32_t) {},
        [&](const NeighborLine& line, int32_t begin, int32_t count) {
            if (coversLine(line)) setBits(bits, line.first + begin, line.first + begin + count);
        });
    return {bits};
}
