// The inverse colour map's entries found where the image asks for them, for maps too large to
// build whole (2^(3*qm) cells; a billion at qm = 10). The cells are grouped in blocks, and the
// blocks in regions; the first lookup in a block lists the colours that can be nearest to some
// cell of it (taken from its region's list, made the same way from all colours), and each
// lookup takes the nearest of that list. The work follows the cells the image reaches and the
// palette, never the map's size.
//
// Every entry is the one the whole map holds: the colour nearest to the cell's centre
// ((cell + 1/2) * 2^(p - qm) in p-bit units, per channel), the lowest number on ties. A
// colour is listed when its least distance to the box is at most the least of the listed
// colours' largest distances to it; the nearest colour of any cell in the box, and every
// colour tied with it, is within that bound, so the list always holds them. A colour that
// another listed colour beats at every cell of the box then leaves the list.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host_buffer.h"

class NearestColorBlocks {
public:
    // Blocks and regions per channel, as powers of two (at most the map's own cells).
    static constexpr int32_t BLOCK_AXIS_BITS = 6;
    static constexpr int32_t REGION_AXIS_BITS = 3;

    // mapInt as for buildInverseColormap: all red values, then all green, then all blue. The
    // tests choose other block and region counts, to try blocks of many cells on small maps.
    NearestColorBlocks(const int32_t* mapInt, int32_t numColors, int32_t qm, int32_t p,
                       int32_t blockAxisBits = BLOCK_AXIS_BITS, int32_t regionAxisBits = REGION_AXIS_BITS);

    // The colour number of cell (r, g, b), each 0 ... 2^qm - 1.
    int32_t at(int32_t r, int32_t g, int32_t b) {
        const int32_t R = r >> blockBits_, G = g >> blockBits_, B = b >> blockBits_;
        int32_t entry = blocks_[(((R << blockAxisBits_) + G) << blockAxisBits_) + B];
        if (entry == UNLISTED) entry = listBlock(R, G, B);
        if (entry < 0) return -entry - 1;  // the block's only colour
        const int32_t* list = pool_.get() + entry;
        if (list[0] == 2) return nearerOf(list[1], list[2], r, g, b);  // the usual case, inline
        return nearestOf(list + 1, list[0], r, g, b);
    }

private:
    static constexpr int32_t UNLISTED = INT32_MIN;

    int64_t distance(int32_t c, int32_t r, int32_t g, int32_t b) const {
        const int32_t* v = doubled_.get() + 3 * static_cast<size_t>(c);
        const int64_t dr = v[0] - (2 * int64_t{r} + 1) * width_;
        const int64_t dg = v[1] - (2 * int64_t{g} + 1) * width_;
        const int64_t db = v[2] - (2 * int64_t{b} + 1) * width_;
        return dr * dr + dg * dg + db * db;
    }
    // Of two listed colours (ascending), the nearer; the first on a tie.
    int32_t nearerOf(int32_t first, int32_t second, int32_t r, int32_t g, int32_t b) const {
        return distance(second, r, g, b) < distance(first, r, g, b) ? second : first;
    }
    // Lists up to this long are also cut to the colours no other listed colour beats throughout.
    static constexpr int32_t MAX_PAIRWISE_TEST = 64;

    int32_t listBlock(int32_t R, int32_t G, int32_t B);
    int32_t regionList(int32_t R, int32_t G, int32_t B);
    int32_t listColors(const int32_t* from, int32_t count, int32_t boxBits, const int32_t corner[3]);
    bool beatsEverywhere(int32_t k, int32_t c, const int64_t first[3], const int64_t last[3]) const;
    int32_t keepUndominated(int32_t count, const int64_t first[3], const int64_t last[3]);
    int32_t nearestOf(const int32_t* colors, int32_t count, int32_t r, int32_t g, int32_t b) const;
    void reservePool(int64_t entries);
    int32_t* appendToPool(int32_t count);

    int32_t numColors_;
    int32_t width_;                      // cell width in p-bit units
    int32_t blockBits_;                  // log2 of a block's side in cells
    int32_t blockAxisBits_;              // log2 of the number of blocks along a channel
    int32_t regionAxisBits_;             // the same for regions
    HostBuffer<int32_t> doubled_;        // 2 * value of colour c, channel ch at 3c + ch
    HostBuffer<int32_t> allColors_;      // 0 ... numColors - 1, the list regions start from
    HostBuffer<int64_t> leastDistance_;  // scratch of listColors, one per colour
    HostBuffer<int32_t> kept_;           // the list being made (the source list may lie in pool_)
    HostBuffer<int32_t> dominated_;      // scratch of keepUndominated
    // Per block or region: UNLISTED, -(colour + 1) for a single colour, or the offset in
    // pool_ of its list (a count, then the colour numbers, ascending).
    HostBuffer<int32_t> blocks_;
    HostBuffer<int32_t> regions_;
    HostBuffer<int32_t> pool_;
    int64_t poolSize_ = 0;
    int64_t poolCapacity_ = 0;
};
