#include "nearest_color_blocks.h"

#include <algorithm>
#include <limits>

#include "module_error.h"

namespace {

constexpr const char* OUT_OF_MEMORY_ID = "Images:errspread:outOfMemory";

// Distances are taken between doubled coordinates, where a cell's centre (2 * cell + 1) * w is
// an integer; squared and summed over three channels they need 64 bits.
int64_t squared(int64_t x) { return x * x; }

HostBuffer<int32_t> unlisted(int32_t axisBits, int32_t value) {
    const size_t count = size_t{1} << (3 * axisBits);
    auto directory = makeUninitialisedHostBuffer<int32_t>(count, OUT_OF_MEMORY_ID);
    std::fill(directory.get(), directory.get() + count, value);
    return directory;
}

}  // namespace

NearestColorBlocks::NearestColorBlocks(const int32_t* mapInt, int32_t numColors, int32_t qm, int32_t p,
                                       int32_t blockAxisBits, int32_t regionAxisBits)
    : numColors_(numColors),
      width_(1 << (p - qm)),
      blockBits_(qm - std::min(qm, blockAxisBits)),
      blockAxisBits_(std::min(qm, blockAxisBits)),
      regionAxisBits_(std::min(blockAxisBits_, regionAxisBits)) {
    const size_t colors = static_cast<size_t>(numColors);
    doubled_ = makeUninitialisedHostBuffer<int32_t>(3 * colors, OUT_OF_MEMORY_ID);
    allColors_ = makeUninitialisedHostBuffer<int32_t>(colors, OUT_OF_MEMORY_ID);
    for (size_t c = 0; c < colors; ++c) {
        allColors_[c] = static_cast<int32_t>(c);
        for (size_t ch = 0; ch < 3; ++ch) doubled_[3 * c + ch] = 2 * mapInt[c + ch * colors];
    }
    leastDistance_ = makeUninitialisedHostBuffer<int64_t>(colors, OUT_OF_MEMORY_ID);
    kept_ = makeUninitialisedHostBuffer<int32_t>(colors, OUT_OF_MEMORY_ID);
    dominated_ = makeUninitialisedHostBuffer<int32_t>(std::min<size_t>(colors, MAX_PAIRWISE_TEST), OUT_OF_MEMORY_ID);
    blocks_ = unlisted(blockAxisBits_, UNLISTED);
    regions_ = unlisted(regionAxisBits_, UNLISTED);
}

void NearestColorBlocks::reservePool(int64_t entries) {
    const int64_t needed = poolSize_ + entries;
    if (needed > std::numeric_limits<int32_t>::max()) raiseError(OUT_OF_MEMORY_ID, "Out of memory.");
    if (needed <= poolCapacity_) return;
    const int64_t capacity = std::max<int64_t>({needed, 2 * poolCapacity_, 4096});
    // Should the block not grow, the pool keeps the old one, and frees it as the error unwinds.
    auto* grown = static_cast<int32_t*>(
        checkedRealloc(pool_.get(), static_cast<size_t>(capacity), sizeof(int32_t), OUT_OF_MEMORY_ID));
    (void)pool_.release();
    pool_.reset(grown);
    poolCapacity_ = capacity;
}

int32_t* NearestColorBlocks::appendToPool(int32_t count) {
    reservePool(1 + int64_t{count});
    int32_t* list = pool_.get() + poolSize_;
    list[0] = count;
    poolSize_ += 1 + int64_t{count};
    return list + 1;
}

// The colours of `from` that can be nearest to a cell of the box of 2^boxBits cells per side
// whose lowest cell is `corner`, as a directory entry.
int32_t NearestColorBlocks::listColors(const int32_t* from, int32_t count, int32_t boxBits, const int32_t corner[3]) {
    int64_t first[3], last[3];  // the box's first and last cell centres per channel, doubled
    for (int ch = 0; ch < 3; ++ch) {
        first[ch] = (2 * int64_t{corner[ch]} + 1) * width_;
        last[ch] = first[ch] + 2 * ((int64_t{1} << boxBits) - 1) * width_;
    }
    int64_t bound = std::numeric_limits<int64_t>::max();  // least largest distance
    for (int32_t k = 0; k < count; ++k) {
        const int32_t* v = doubled_.get() + 3 * static_cast<size_t>(from[k]);
        int64_t least = 0, largest = 0;
        for (int ch = 0; ch < 3; ++ch) {
            least += v[ch] < first[ch] ? squared(first[ch] - v[ch]) : v[ch] > last[ch] ? squared(v[ch] - last[ch]) : 0;
            largest += std::max(squared(v[ch] - first[ch]), squared(v[ch] - last[ch]));
        }
        leastDistance_[static_cast<size_t>(k)] = least;
        bound = std::min(bound, largest);
    }
    int32_t kept = 0;
    for (int32_t k = 0; k < count; ++k)
        if (leastDistance_[static_cast<size_t>(k)] <= bound) kept_[static_cast<size_t>(kept++)] = from[k];
    if (kept <= MAX_PAIRWISE_TEST) kept = keepUndominated(kept, first, last);
    if (kept == 1) return -kept_[0] - 1;
    const int64_t offset = poolSize_;
    int32_t* list = appendToPool(kept);
    std::copy(kept_.get(), kept_.get() + kept, list);
    return static_cast<int32_t>(offset);
}

// Colour k beats colour c at every cell of the box when d_k - d_c, which is linear in the cell's
// centre, is below 0 at all eight corner cells (or at most 0 there, k having the lower number):
// then c is nearest to no cell of the box and leaves the list. Exact, unlike the bound above,
// which also keeps colours that only come close.
bool NearestColorBlocks::beatsEverywhere(int32_t k, int32_t c, const int64_t first[3], const int64_t last[3]) const {
    const int32_t* a = doubled_.get() + 3 * static_cast<size_t>(k);
    const int32_t* b = doubled_.get() + 3 * static_cast<size_t>(c);
    int64_t worst = 0;  // the largest of d_k - d_c over the corners, a sum of per-channel maxima
    for (int ch = 0; ch < 3; ++ch) {
        const auto difference = [&](int64_t x) { return squared(a[ch] - x) - squared(b[ch] - x); };
        worst += std::max(difference(first[ch]), difference(last[ch]));
    }
    return worst < 0 || (worst == 0 && k < c);
}

int32_t NearestColorBlocks::keepUndominated(int32_t count, const int64_t first[3], const int64_t last[3]) {
    int32_t kept = 0;
    for (int32_t i = 0; i < count; ++i) {
        bool beaten = false;
        for (int32_t j = 0; j < count && !beaten; ++j)
            beaten =
                j != i && beatsEverywhere(kept_[static_cast<size_t>(j)], kept_[static_cast<size_t>(i)], first, last);
        if (!beaten) dominated_[static_cast<size_t>(kept++)] = kept_[static_cast<size_t>(i)];
    }
    std::copy(dominated_.get(), dominated_.get() + kept, kept_.get());
    return kept;
}

int32_t NearestColorBlocks::regionList(int32_t R, int32_t G, int32_t B) {
    int32_t& entry = regions_[(((R << regionAxisBits_) + G) << regionAxisBits_) + B];
    if (entry == UNLISTED) {
        const int32_t boxBits = blockBits_ + blockAxisBits_ - regionAxisBits_;
        const int32_t corner[3] = {R << boxBits, G << boxBits, B << boxBits};
        entry = listColors(allColors_.get(), numColors_, boxBits, corner);
    }
    return entry;
}

int32_t NearestColorBlocks::listBlock(int32_t R, int32_t G, int32_t B) {
    const int32_t shift = blockAxisBits_ - regionAxisBits_;
    int32_t region = regionList(R >> shift, G >> shift, B >> shift);
    int32_t entry = region;
    if (region >= 0) {
        const int32_t corner[3] = {R << blockBits_, G << blockBits_, B << blockBits_};
        entry = listColors(pool_.get() + region + 1, pool_[region], blockBits_, corner);
    }
    blocks_[(((R << blockAxisBits_) + G) << blockAxisBits_) + B] = entry;
    return entry;
}

int32_t NearestColorBlocks::nearestOf(const int32_t* colors, int32_t count, int32_t r, int32_t g, int32_t b) const {
    int64_t best = std::numeric_limits<int64_t>::max();
    int32_t bestColor = colors[0];
    for (int32_t k = 0; k < count; ++k) {
        const int64_t dist = distance(colors[k], r, g, b);
        if (dist < best) {
            best = dist;
            bestColor = colors[k];
        }
    }
    return bestColor;
}
