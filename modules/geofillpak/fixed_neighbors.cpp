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

FixedNeighbors::FixedNeighbors(const NeighborWalker* w) : numDims_(w->numDims) {
    const size_t room = static_cast<size_t>(std::max(w->numNeighbors, 1));
    offsets_ = makeHostBuffer<int32_t>(room, OUT_OF_MEMORY_ID);
    lineOffsets_ = makeHostBuffer<int32_t>(room, OUT_OF_MEMORY_ID);
    crossOffsets_ = makeHostBuffer<int32_t>(room, OUT_OF_MEMORY_ID);
    lower_ = makeHostBuffer<int32_t>(static_cast<size_t>(numDims_), OUT_OF_MEMORY_ID);
    upper_ = makeHostBuffer<int32_t>(static_cast<size_t>(numDims_), OUT_OF_MEMORY_ID);
    strides_ = makeHostBuffer<int32_t>(static_cast<size_t>(numDims_), OUT_OF_MEMORY_ID);
    for (int32_t k = 0; k < numDims_; ++k) {
        lower_[k] = 0;
        upper_[k] = w->imageSize[k];
        strides_[k] = w->strides[k];
    }
    for (int32_t i = 0; i < w->numNeighbors; ++i) {
        if (!w->active[i] || !canBeInside(w, i)) continue;
        const int32_t* v = w->offsets + static_cast<int64_t>(i) * numDims_;
        if (std::all_of(v + 1, v + numDims_, [](int32_t c) { return c == 0; }))
            lineOffsets_[lineCount_++] = w->linearOffsets[i];
        else
            crossOffsets_[count_ - lineCount_] = w->linearOffsets[i];
        offsets_[count_++] = w->linearOffsets[i];
        for (int32_t k = 0; k < numDims_; ++k) {
            lower_[k] = std::max(lower_[k], -v[k]);
            upper_[k] = std::min(upper_[k], w->imageSize[k] - v[k]);
        }
    }
    lineLength_ = std::max(w->imageSize[0], 1);
    const int32_t lines = w->strides[numDims_] / lineLength_;
    interiorLines_ = makeHostBuffer<uint8_t>(static_cast<size_t>(std::max(lines, 1)), OUT_OF_MEMORY_ID);
    for (int32_t line = 0; line < lines; ++line) interiorLines_[line] = lineIsInterior(line * lineLength_) ? 1 : 0;
}

bool FixedNeighbors::lineIsInterior(int32_t lineStart) const {
    int32_t r = lineStart;
    for (int32_t k = numDims_ - 1; k >= 1; --k) {
        const int32_t s = r / strides_[k];
        r -= s * strides_[k];
        if (s < lower_[k] || s >= upper_[k]) return false;
    }
    return true;
}

void FixedNeighbors::interiorRun(int32_t lineStart, int32_t* begin, int32_t* end) const {
    *begin = *end = lineStart;
    if (lower_[0] >= upper_[0] || interiorLines_[lineStart / lineLength_] == 0) return;
    *begin = lineStart + lower_[0];
    *end = lineStart + upper_[0];
}


InteriorTest FixedNeighbors::interiorTest(int32_t n) {
    interiorBits_ = makeHostBuffer<uint64_t>(static_cast<size_t>(n) / 64 + 1, OUT_OF_MEMORY_ID);
    uint64_t* bits = interiorBits_.get();
    for (int32_t line = 0; line < n; line += lineLength_) {
        int32_t begin, end;
        interiorRun(line, &begin, &end);
        setBits(bits, begin, end);
    }
    return {bits};
}
