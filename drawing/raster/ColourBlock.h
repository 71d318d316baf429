// Sixteen pixels of one colour laid out as in a bitmap row: 48 bytes, whole 64-bit words, so
// that runs are painted and compared a block of words at a time (which the compiler turns into
// vector code). The layout repeats every 16 pixels, so a block matches a row from any pixel on.
#pragma once

#include "Bitmap.h"
#include "Colour.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace doodle {

static_assert(std::endian::native == std::endian::little, "colour blocks are laid out for little-endian words");

struct ColourBlock {
    static constexpr int pixels = 16, words = 6;
    static constexpr int bytes = pixels * Bitmap::bytesPerPixel;
    std::uint64_t word[words];
    explicit ColourBlock(Colour colour) {
        // Bytes r g b r g b ... in memory: three words repeat, each the pixel shifted on.
        const std::uint64_t c =
            std::uint64_t(redOf(colour)) | std::uint64_t(greenOf(colour)) << 8 | std::uint64_t(blueOf(colour)) << 16;
        word[0] = word[3] = c | c << 24 | c << 48;
        word[1] = word[4] = c >> 16 | c << 8 | c << 32 | c << 56;
        word[2] = word[5] = c >> 8 | c << 16 | c << 40;
    }
    // Whether the sixteen pixels from p all have this block's colour.
    // One test of all six words, without a branch per word.
    bool matches(const std::uint8_t* p) const {
        const auto differs = [&](int i) {
            std::uint64_t w;
            std::memcpy(&w, p + i * sizeof w, sizeof w);
            return w ^ word[i];
        };
        return (differs(0) | differs(1) | differs(2) | differs(3) | differs(4) | differs(5)) == 0;
    }
};

}  // namespace doodle
