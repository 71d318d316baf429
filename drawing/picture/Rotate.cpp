#include "Rotate.h"

#include "Flip.h"
#include "PictureRegion.h"

#include <algorithm>
#include <cstring>

namespace doodle {
namespace {

// Square tiles small enough that a tile's source and target rows stay in the first-level
// cache (and their pages in the address cache) while its columns become rows.
constexpr int Tile = 32;

inline std::uint32_t load4(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline void store4(std::uint8_t* p, std::uint32_t v) { std::memcpy(p, &v, 4); }

// A quarter turn. Target row r holds source column x = r (clockwise) or w - 1 - r, target
// column c the source row y = h - 1 - c (clockwise) or c. Pixels move as four-byte words,
// the fourth byte spilling onto the next target pixel, which is written after it: target
// columns are visited in rising order, and the last one of a row, whose spill would reach
// the next row, and source pixels at the very end of the picture move as three bytes.
template <bool Clockwise>
Bitmap quarterTurn(const Bitmap& picture) {
    const int w = picture.width(), h = picture.height();
    Bitmap turned(h, w, Bitmap::Unfilled{});
    const std::size_t sourceStride = bytesOfRow(w);
    for (int r0 = 0; r0 < w; r0 += Tile) {
        const int r1 = std::min(r0 + Tile, w);
        for (int c0 = 0; c0 < h; c0 += Tile) {
            const int c1 = std::min(c0 + Tile, h);
            const int wordEnd = std::min(c1, h - 1);
            for (int r = r0; r < r1; ++r) {
                const int x = Clockwise ? r : w - 1 - r;
                std::uint8_t* to = turned.row(r);
                const std::uint8_t* column = picture.row(0) + bytesOfRow(x);
                // Clockwise the source rows fall as c rises; the last source pixel read as a
                // word lies one row above the bottom or is not the picture's last pixel.
                const bool lastColumn = x == w - 1;
                int c = c0;
                for (; c < wordEnd; ++c) {
                    const int y = Clockwise ? h - 1 - c : c;
                    const std::uint8_t* from = column + std::size_t(y) * sourceStride;
                    if (lastColumn && y == h - 1) std::memcpy(to + bytesOfRow(c), from, 3);
                    else store4(to + bytesOfRow(c), load4(from));
                }
                for (; c < c1; ++c) {
                    const int y = Clockwise ? h - 1 - c : c;
                    std::memcpy(to + bytesOfRow(c), column + std::size_t(y) * sourceStride, 3);
                }
            }
        }
    }
    return turned;
}

Bitmap halfTurn(const Bitmap& picture) {
    Bitmap turned(picture.width(), picture.height(), Bitmap::Unfilled{});
    for (int y = 0; y < picture.height(); ++y)
        copyReversed(turned.row(picture.height() - 1 - y), picture.row(y), picture.width());
    return turned;
}

}  // namespace

Bitmap rotated(const Bitmap& picture, Rotation rotation) {
    switch (rotation) {
        case Rotation::by90: return quarterTurn<true>(picture);
        case Rotation::by180: return halfTurn(picture);
        case Rotation::by270: return quarterTurn<false>(picture);
    }
    return picture;
}

}  // namespace doodle
