// Windows bitmap files, read straight into the 24-bit picture: the 12-byte core header and the
// 40- to 124-byte info headers; 1, 4 and 8 bits through a palette, 16 and 32 bits with the
// default or given channel masks, 24 bits; uncompressed rows in either order, and both run-length
// encodings. The headers are checked before the pixel data is read.
#include "PictureDecoders.h"

#include <QByteArray>

#include <array>
#include <bit>
#include <vector>

namespace doodle {
namespace {

constexpr std::int64_t kFileHeaderSize = 14;
constexpr std::int64_t kCoreHeaderSize = 12;
constexpr std::int64_t kInfoHeaderSize = 40;
constexpr std::int64_t kLargestHeaderSize = 124;

enum Compression : std::uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6 };

[[noreturn]] void invalid() { throw PictureError("Bitmap image is not valid"); }

std::uint32_t little(const std::uint8_t* bytes, int count) {
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) value = (value << 8) | bytes[i];
    return value;
}

void readExactly(QIODevice& in, void* out, std::int64_t count) {
    if (in.read(static_cast<char*>(out), count) != count) invalid();
}

// One colour channel of a 16- or 32-bit pixel, scaled to 8 bits by repeating its top bits.
class Channel {
public:
    Channel() = default;
    explicit Channel(std::uint32_t mask)
        : mask_(mask), shift_(mask ? std::countr_zero(mask) : 0), bits_(mask ? std::bit_width(mask >> shift_) : 0) {}

    std::uint8_t of(std::uint32_t pixel) const {
        if (bits_ == 0) return 0;
        const std::uint32_t value = (pixel & mask_) >> shift_;
        if (bits_ >= 8) return static_cast<std::uint8_t>(value >> (bits_ - 8));
        std::uint32_t scaled = value << (8 - bits_);
        for (int filled = bits_; filled < 8; filled *= 2) scaled |= scaled >> filled;
        return static_cast<std::uint8_t>(scaled);
    }

private:
    std::uint32_t mask_ = 0;
    int shift_ = 0;
    int bits_ = 0;
};

struct Layout {
    std::int64_t width = 0;
    std::int64_t height = 0;
    bool topDown = false;
    int bitsPerPixel = 0;
    std::uint32_t compression = kRgb;
    bool core = false;
    std::int64_t headersEnd = 0;  // after the header and any masks: where the palette starts
    std::int64_t pixelsAt = 0;
    std::int64_t colourCount = 0;
    std::array<std::uint32_t, 3> masks{};
};

bool isRunLength(const Layout& layout) { return layout.compression == kRle8 || layout.compression == kRle4; }

bool depthFitsCompression(const Layout& layout) {
    switch (layout.compression) {
        case kRgb: {
            const int b = layout.bitsPerPixel;
            return b == 1 || b == 4 || b == 8 || b == 16 || b == 24 || b == 32;
        }
        case kRle8: return layout.bitsPerPixel == 8 && !layout.topDown;
        case kRle4: return layout.bitsPerPixel == 4 && !layout.topDown;
        case kBitFields:
        case kAlphaBitFields: return layout.bitsPerPixel == 16 || layout.bitsPerPixel == 32;
        default: return false;
    }
}

void readMasks(QIODevice& in, Layout& layout, const std::uint8_t* info, std::int64_t headerSize) {
    if (layout.compression == kRgb) {
        layout.masks = layout.bitsPerPixel == 16 ? std::array<std::uint32_t, 3>{0x7c00, 0x03e0, 0x001f}
                                                 : std::array<std::uint32_t, 3>{0xff0000, 0x00ff00, 0x0000ff};
        return;
    }
    if (layout.compression != kBitFields && layout.compression != kAlphaBitFields) return;
    std::uint8_t after[16];
    const std::uint8_t* masks = info + kInfoHeaderSize - 4;
    if (headerSize < kInfoHeaderSize + 12) {
        // A plain info header is followed by the masks (and the alpha mask for that variant).
        const std::int64_t count = layout.compression == kAlphaBitFields ? 16 : 12;
        readExactly(in, after, count);
        layout.headersEnd += count;
        masks = after;
    }
    for (int i = 0; i < 3; ++i) layout.masks[static_cast<size_t>(i)] = little(masks + 4 * i, 4);
}

Layout readLayout(QIODevice& in, std::int64_t maxPixels) {
    std::uint8_t start[kFileHeaderSize + 4];
    readExactly(in, start, sizeof start);
    if (start[0] != 'B' || start[1] != 'M') invalid();
    Layout layout;
    layout.pixelsAt = little(start + 10, 4);
    const std::int64_t headerSize = little(start + 14, 4);
    layout.headersEnd = kFileHeaderSize + headerSize;
    std::uint8_t info[kLargestHeaderSize - 4];
    if (headerSize == kCoreHeaderSize) {
        readExactly(in, info, kCoreHeaderSize - 4);
        layout.core = true;
        layout.width = little(info, 2);
        layout.height = little(info + 2, 2);
        layout.bitsPerPixel = static_cast<int>(little(info + 6, 2));
    } else if (headerSize >= kInfoHeaderSize && headerSize <= kLargestHeaderSize) {
        readExactly(in, info, headerSize - 4);
        layout.width = static_cast<std::int32_t>(little(info, 4));
        const std::int64_t height = static_cast<std::int32_t>(little(info + 4, 4));
        layout.topDown = height < 0;
        layout.height = layout.topDown ? -height : height;
        layout.bitsPerPixel = static_cast<int>(little(info + 10, 2));
        layout.compression = little(info + 12, 4);
        layout.colourCount = little(info + 28, 4);
    } else {
        invalid();
    }
    if (!isAcceptablePictureSize(layout.width, layout.height, maxPixels) || !depthFitsCompression(layout)) invalid();
    readMasks(in, layout, info, headerSize);
    if (layout.pixelsAt < layout.headersEnd) invalid();
    return layout;
}

// Up to 2^bits entries from the end of the headers (never beyond the pixel data); indices past
// the palette are black.
std::array<Colour, 256> readPalette(QIODevice& in, const Layout& layout) {
    std::array<Colour, 256> palette{};
    if (layout.bitsPerPixel > 8) return palette;
    const std::int64_t entrySize = layout.core ? 3 : 4;
    const std::int64_t most = std::int64_t{1} << layout.bitsPerPixel;
    std::int64_t count = layout.colourCount == 0 ? most : std::min(layout.colourCount, most);
    count = std::min(count, (layout.pixelsAt - layout.headersEnd) / entrySize);
    std::vector<std::uint8_t> entries(static_cast<size_t>(count * entrySize));
    readExactly(in, entries.data(), static_cast<std::int64_t>(entries.size()));
    for (std::int64_t i = 0; i < count; ++i) {
        const std::uint8_t* e = entries.data() + i * entrySize;
        palette[static_cast<size_t>(i)] = rgb(e[2], e[1], e[0]);
    }
    return palette;
}

std::int64_t rowBytes(const Layout& layout) { return (layout.width * layout.bitsPerPixel + 7) / 8; }
std::int64_t rowStride(const Layout& layout) { return (layout.width * layout.bitsPerPixel + 31) / 32 * 4; }

// The most pixel data the declared picture can take: every row padded, or for run-length data
// a run of one pixel for every pixel (two bytes) and an end-of-line for every row.
std::int64_t largestBody(const Layout& layout) {
    if (isRunLength(layout)) return layout.pixelsAt + 2 * layout.width * layout.height + 2 * layout.height + 2;
    return layout.pixelsAt + rowStride(layout) * layout.height;
}

void store(std::uint8_t* out, Colour colour) {
    out[0] = redOf(colour);
    out[1] = greenOf(colour);
    out[2] = blueOf(colour);
}

void convertRow(const Layout& layout, const std::array<Colour, 256>& palette, const std::array<Channel, 3>& channels,
                const std::uint8_t* in, std::uint8_t* out) {
    const std::int64_t width = layout.width;
    switch (layout.bitsPerPixel) {
        case 1:
        case 4:
        case 8: {
            const int bits = layout.bitsPerPixel;
            const unsigned mask = (1u << bits) - 1;
            for (std::int64_t x = 0; x < width; ++x, out += 3) {
                const std::int64_t bit = x * bits;
                const unsigned index = (in[bit / 8] >> (8 - bits - bit % 8)) & mask;
                store(out, palette[index]);
            }
            return;
        }
        case 24:
            for (std::int64_t x = 0; x < width; ++x, in += 3, out += 3) {
                out[0] = in[2];
                out[1] = in[1];
                out[2] = in[0];
            }
            return;
        default: {
            const int bytes = layout.bitsPerPixel / 8;
            for (std::int64_t x = 0; x < width; ++x, in += bytes, out += 3) {
                const std::uint32_t pixel = little(in, bytes);
                for (int c = 0; c < 3; ++c) out[c] = channels[static_cast<size_t>(c)].of(pixel);
            }
            return;
        }
    }
}

// The last row may come without its padding: a file needs only the bytes of its pixels.
void readRows(QIODevice& in, const Layout& layout, const std::array<Colour, 256>& palette, Bitmap& picture) {
    const std::array<Channel, 3> channels{Channel(layout.masks[0]), Channel(layout.masks[1]), Channel(layout.masks[2])};
    const std::int64_t stride = rowStride(layout);
    std::vector<std::uint8_t> line(static_cast<size_t>(stride));
    for (std::int64_t fileRow = 0; fileRow < layout.height; ++fileRow) {
        readExactly(in, line.data(), fileRow + 1 == layout.height ? rowBytes(layout) : stride);
        const std::int64_t y = layout.topDown ? fileRow : layout.height - 1 - fileRow;
        convertRow(layout, palette, channels, line.data(), picture.row(static_cast<int>(y)));
    }
}

// Run-length data: pairs (count, index) repeat an index (RLE4: two alternating nibbles); a zero
// count starts an escape: 0 end of line, 1 end of picture, 2 a move by (dx, dy), more a literal
// run of that many indices padded to an even byte count. Pixels the data never reaches keep
// palette entry 0, pixels outside the picture are dropped, and data that stops without its end
// marker ends the picture there.
class RunLengthDecoder {
public:
    RunLengthDecoder(const Layout& layout, const std::array<Colour, 256>& palette, Bitmap& picture)
        : layout_(layout), palette_(palette), picture_(picture), nibbles_(layout.compression == kRle4) {}

    void decode(const std::vector<std::uint8_t>& data) {
        std::size_t i = 0;
        while (i + 2 <= data.size() && row_ < layout_.height) {
            const std::uint8_t count = data[i], value = data[i + 1];
            i += 2;
            if (count > 0) {
                for (int k = 0; k < count; ++k) put(nibbles_ ? (k % 2 ? value & 15 : value >> 4) : value);
            } else if (value == 0) {
                x_ = 0;
                ++row_;
            } else if (value == 1) {
                return;
            } else if (value == 2) {
                if (i + 2 > data.size()) return;
                x_ += data[i];
                row_ += data[i + 1];
                i += 2;
            } else {
                const std::size_t bytes = nibbles_ ? (value + 1u) / 2 : value;
                if (i + bytes > data.size()) return;
                for (int k = 0; k < value; ++k)
                    put(nibbles_ ? (k % 2 ? data[i + k / 2] & 15 : data[i + k / 2] >> 4) : data[i + k]);
                i += (bytes + 1) & ~std::size_t{1};
            }
        }
    }

private:
    void put(unsigned index) {
        if (x_ < layout_.width && row_ < layout_.height) {
            std::uint8_t* out = picture_.row(static_cast<int>(layout_.height - 1 - row_)) + x_ * 3;
            store(out, palette_[index]);
        }
        ++x_;
    }

    const Layout& layout_;
    const std::array<Colour, 256>& palette_;
    Bitmap& picture_;
    bool nibbles_;
    std::int64_t x_ = 0;
    std::int64_t row_ = 0;  // from the bottom
};

}  // namespace

Bitmap decodeBitmapFile(QIODevice& in, std::int64_t maxPixels) {
    const Layout layout = readLayout(in, maxPixels);
    const std::int64_t fileSize = in.size();
    if (!fileSizeIsExplained(fileSize, largestBody(layout))) throw fileTooLarge(layout.width, layout.height);
    if (!isRunLength(layout) && fileSize < layout.pixelsAt + rowStride(layout) * (layout.height - 1) + rowBytes(layout))
        invalid();
    if (fileSize < layout.pixelsAt) invalid();
    const std::array<Colour, 256> palette = readPalette(in, layout);
    if (!in.seek(layout.pixelsAt)) invalid();

    Bitmap picture = newPicture(layout.width, layout.height);
    if (isRunLength(layout)) {
        std::vector<std::uint8_t> data(static_cast<size_t>(fileSize - layout.pixelsAt));
        readExactly(in, data.data(), static_cast<std::int64_t>(data.size()));
        picture.fill(palette[0]);
        RunLengthDecoder(layout, palette, picture).decode(data);
    } else {
        readRows(in, layout, palette, picture);
    }
    return picture;
}

}  // namespace doodle
