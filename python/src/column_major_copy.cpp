#include "column_major_copy.h"

#include "parallel_for.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace doodle {

namespace {

// Small tiles: rows of power-of-two lengths fall into few cache sets.
constexpr std::ptrdiff_t TILE = 16;

// Bytes travel as an unsigned word of the same size, so floating values, NaN included, keep their
// exact bits.
template <typename Word>
Word load(const char* p) {
    Word w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// Columns first ... last - 1 of one plane, tile by tile.
template <typename Word>
void copyTileColumns(const char* src, std::ptrdiff_t rows, std::ptrdiff_t s0, std::ptrdiff_t s1, char* dst,
                     std::ptrdiff_t first, std::ptrdiff_t last) {
    for (std::ptrdiff_t j0 = first; j0 < last; j0 += TILE) {
        const std::ptrdiff_t j1 = std::min(last, j0 + TILE);
        for (std::ptrdiff_t i0 = 0; i0 < rows; i0 += TILE) {
            const std::ptrdiff_t i1 = std::min(rows, i0 + TILE);
            for (std::ptrdiff_t j = j0; j < j1; ++j) {
                const char* column = src + j * s1;
                char* out = dst + static_cast<std::ptrdiff_t>(sizeof(Word)) * (j * rows);
                for (std::ptrdiff_t i = i0; i < i1; ++i) {
                    const Word w = load<Word>(column + i * s0);
                    std::memcpy(out + static_cast<std::ptrdiff_t>(sizeof(Word)) * i, &w, sizeof w);
                }
            }
        }
    }
}

// One rows x cols plane: source strides s0 (down a column) and s1 (along a row). Runs of tile
// columns go to the threads: each writes its own columns of the result.
template <typename Word>
void copyPlane(const char* src, std::ptrdiff_t rows, std::ptrdiff_t cols, std::ptrdiff_t s0, std::ptrdiff_t s1,
               char* dst) {
    const std::ptrdiff_t tileColumns = (cols + TILE - 1) / TILE;
    // Some 256 KB a run.
    const int64_t grain = (int64_t{1} << 18) / (rows * TILE * static_cast<int64_t>(sizeof(Word)) + 1) + 1;
    parallel::parallelFor(tileColumns, grain, [&](int64_t firstTile, int64_t lastTile) {
        copyTileColumns<Word>(src, rows, s0, s1, dst, firstTile * TILE,
                              std::min<std::ptrdiff_t>(cols, lastTile * TILE));
    });
}

template <typename Word>
void copyAll(const char* src, const std::ptrdiff_t* shape, const std::ptrdiff_t* strides, int ndim, char* dst) {
    // Padded to two dimensions; every further dimension is a run of planes.
    const std::ptrdiff_t rows = ndim > 0 ? shape[0] : 1, cols = ndim > 1 ? shape[1] : 1;
    // A padded dimension has size 1, so its index stays 0 and its stride of 0 is never stepped
    // along.
    const std::ptrdiff_t s0 = ndim > 0 ? strides[0] : 0, s1 = ndim > 1 ? strides[1] : 0;
    const int outer = std::max(ndim - 2, 0);
    std::vector<std::ptrdiff_t> index(static_cast<size_t>(outer), 0);
    const std::ptrdiff_t planeBytes = rows * cols * static_cast<std::ptrdiff_t>(sizeof(Word));
    // index counts like an odometer, first outer dimension fastest: outer sizes 2 x 2 give (0,0),
    // (1,0), (0,1), (1,1). A carry past the last dimension ends the loop; with no outer dimension
    // that happens after one plane.
    for (;;) {
        std::ptrdiff_t offset = 0;
        for (int k = 0; k < outer; ++k) offset += index[static_cast<size_t>(k)] * strides[k + 2];
        copyPlane<Word>(src + offset, rows, cols, s0, s1, dst);
        dst += planeBytes;
        int k = 0;
        while (k < outer && ++index[static_cast<size_t>(k)] == shape[k + 2]) index[static_cast<size_t>(k++)] = 0;
        if (k == outer) return;
    }
}

}  // namespace

void copyToColumnMajor(const void* source, const std::ptrdiff_t* shape, const std::ptrdiff_t* strides, int ndim,
                       std::size_t elementSize, void* destination) {
    // Needed for termination too: copyAll compares an outer index with its size only after raising
    // it, so a size of zero would never match.
    for (int k = 0; k < ndim; ++k)
        if (shape[k] == 0) return;
    const auto* src = static_cast<const char*>(source);
    auto* dst = static_cast<char*>(destination);
    switch (elementSize) {
        case 1: return copyAll<uint8_t>(src, shape, strides, ndim, dst);
        case 2: return copyAll<uint16_t>(src, shape, strides, ndim, dst);
        case 4: return copyAll<uint32_t>(src, shape, strides, ndim, dst);
        case 8: return copyAll<uint64_t>(src, shape, strides, ndim, dst);
        default: throw std::invalid_argument("element size without a copy routine");
    }
}

}  // namespace doodle
