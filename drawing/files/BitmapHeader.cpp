/*
 * Reads the fixed fields at the start of a BMP file and weighs the declared size against the
 * file's length. readLayout() fills a Layout from either header form; bitmapHeaderIsPlausible()
 * then checks dimensions, depth and least length in that order, so the length is computed only
 * from accepted values.
 */
#include "BitmapHeader.h"

#include "PictureLimits.h"

#include <cstdlib>

namespace doodle {
namespace {

constexpr std::int64_t kFileHeaderSize = 14;
constexpr std::int64_t kCoreHeaderSize = 12;  // the old header with 16-bit sizes
constexpr std::int64_t kInfoHeaderMinSize = 16;  // enough for width, height, planes and depth
constexpr std::uint32_t kUncompressed = 0;
constexpr std::uint32_t kBitFields = 3;
constexpr std::uint32_t kAlphaBitFields = 6;

// Works down from the highest byte: 36 00 (hex) with count 2 gives 0x0036 = 54. The caller must
// have checked that at + count lies within bytes.
std::uint32_t littleEndian(const QByteArray& bytes, std::int64_t at, int count) {
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = (value << 8) | static_cast<std::uint8_t>(bytes[static_cast<qsizetype>(at + i)]);
    return value;
}

struct Layout {
    std::int64_t width = 0;
    std::int64_t height = 0;  // negative for top-down rows
    std::int64_t bitsPerPixel = 0;
    std::uint32_t compression = kUncompressed;
    // Counts the two headers only, not masks or a palette, so the length check stays a lower
    // bound.
    std::int64_t headersEnd = 0;
};

bool readLayout(const QByteArray& head, Layout& layout) {
    const auto have = static_cast<std::int64_t>(head.size());
    if (have < kFileHeaderSize + 4 || head[0] != 'B' || head[1] != 'M') return false;
    const std::int64_t headerSize = littleEndian(head, kFileHeaderSize, 4);
    const std::int64_t at = kFileHeaderSize + 4;
    layout.headersEnd = kFileHeaderSize + headerSize;
    if (headerSize == kCoreHeaderSize) {
        if (have < kFileHeaderSize + kCoreHeaderSize) return false;
        layout.width = littleEndian(head, at, 2);
        layout.height = littleEndian(head, at + 2, 2);
        // Compression keeps its uncompressed default here, as this header form has no such field.
        layout.bitsPerPixel = littleEndian(head, at + 6, 2);
        return true;
    }
    // The last field read below is compression at offsets 30 to 33, hence the 14 + 16 + 4 = 34
    // bytes.
    if (headerSize < kInfoHeaderMinSize || have < kFileHeaderSize + kInfoHeaderMinSize + 4) return false;
    layout.width = static_cast<std::int32_t>(littleEndian(head, at, 4));
    layout.height = static_cast<std::int32_t>(littleEndian(head, at + 4, 4));
    layout.bitsPerPixel = littleEndian(head, at + 10, 2);
    layout.compression = littleEndian(head, at + 12, 4);
    return true;
}

bool isUncompressed(std::uint32_t compression) {
    return compression == kUncompressed || compression == kBitFields || compression == kAlphaBitFields;
}

// The fewest bytes of pixel data the rows need: every row padded to 4 bytes but the last.
std::int64_t leastPixelBytes(const Layout& layout) {
    // Example: 3 pixels at 24 bits in 2 rows have rowBytes 9 and stride 12, so 12 + 9 = 21 bytes.
    const std::int64_t rows = std::llabs(layout.height);
    const std::int64_t rowBytes = (layout.width * layout.bitsPerPixel + 7) / 8;
    const std::int64_t stride = (layout.width * layout.bitsPerPixel + 31) / 32 * 4;
    return stride * (rows - 1) + rowBytes;
}

}  // namespace

bool bitmapHeaderIsPlausible(const QByteArray& head, std::int64_t fileSize) {
    Layout layout;
    if (!readLayout(head, layout)) return false;
    if (!isAcceptablePictureSize(layout.width, std::llabs(layout.height))) return false;
    if (layout.bitsPerPixel < 1 || layout.bitsPerPixel > 32) return false;
    // The length of compressed data does not follow from the dimensions, so no minimum is applied.
    if (!isUncompressed(layout.compression)) return true;
    return layout.headersEnd + leastPixelBytes(layout) <= fileSize;
}

}  // namespace doodle
