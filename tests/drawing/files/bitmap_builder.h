// Bitmap files put together byte by byte from the file format's layout, for the reader's tests:
// the 14-byte file header, a 12-byte core or 40-byte info header, masks, palette, pixel data.
#pragma once

#include <QByteArray>

#include <cstdint>
#include <vector>

struct BitmapFile {
    int headerSize = 40;  // 12: the core header with 16-bit sizes and 3-byte palette entries
    std::int32_t width = 1;
    std::int32_t height = 1;  // negative: rows from the top
    int bitsPerPixel = 24;
    std::uint32_t compression = 0;       // 1 RLE8, 2 RLE4, 3 bit fields
    std::vector<std::uint32_t> palette;  // 0xRRGGBB
    std::vector<std::uint32_t> masks;    // written after the header, or inside it (below)
    bool masksInHeader = false;          // a header of 52 bytes or more holds the masks at byte 40
    QByteArray pixels;                   // exactly as stored

    QByteArray bytes() const {
        QByteArray b;
        auto put = [&b](std::uint32_t value, int count) {
            for (int i = 0; i < count; ++i) b.append(static_cast<char>((value >> (8 * i)) & 0xff));
        };
        const int entrySize = headerSize == 12 ? 3 : 4;
        const int masksAfter = masksInHeader ? 0 : static_cast<int>(masks.size()) * 4;
        const int pixelsAt = 14 + headerSize + masksAfter + static_cast<int>(palette.size()) * entrySize;
        b.append("BM");
        put(static_cast<std::uint32_t>(pixelsAt + pixels.size()), 4);
        put(0, 4);
        put(static_cast<std::uint32_t>(pixelsAt), 4);
        put(static_cast<std::uint32_t>(headerSize), 4);
        if (headerSize == 12) {
            put(static_cast<std::uint32_t>(width), 2);
            put(static_cast<std::uint32_t>(height), 2);
            put(1, 2);
            put(static_cast<std::uint32_t>(bitsPerPixel), 2);
        } else {
            put(static_cast<std::uint32_t>(width), 4);
            put(static_cast<std::uint32_t>(height), 4);
            put(1, 2);
            put(static_cast<std::uint32_t>(bitsPerPixel), 2);
            put(compression, 4);
            put(static_cast<std::uint32_t>(pixels.size()), 4);
            put(2835, 4);
            put(2835, 4);
            put(static_cast<std::uint32_t>(palette.size()), 4);
            put(0, 4);
            const qsizetype headerEnd = b.size() + headerSize - 40;
            if (masksInHeader)
                for (std::uint32_t m : masks) put(m, 4);
            b.append(QByteArray(headerEnd - b.size(), '\0'));
        }
        if (!masksInHeader)
            for (std::uint32_t m : masks) put(m, 4);
        for (std::uint32_t c : palette) put(c, entrySize);  // little-endian 0xRRGGBB is B, G, R(, 0)
        return b + pixels;
    }
};

inline QByteArray bytesOf(std::initializer_list<int> values) {
    QByteArray b;
    for (int v : values) b.append(static_cast<char>(v));
    return b;
}
