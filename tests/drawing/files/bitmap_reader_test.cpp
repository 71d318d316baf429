// The bitmap reader on files built byte by byte: row padding and the shortest file accepted,
// the core header, every depth, channel masks, both run-length encodings and the size limits
// exactly at their edges.
#include <gtest/gtest.h>

#include "PictureFiles.h"
#include "bitmap_builder.h"

#include <QBuffer>

#include <string>

namespace {

using doodle::Bitmap;
using doodle::Colour;
using doodle::PictureError;

constexpr Colour kRed = 0xff0000, kGreen = 0x00ff00, kBlue = 0x0000ff, kGrey = 0x808080, kBlack = 0;

Bitmap decode(const QByteArray& bytes, std::int64_t maxPixels = doodle::kMaxPicturePixels) {
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return doodle::decodePicture(buffer, doodle::PictureFormat::Bitmap, maxPixels);
}

std::string messageOf(const QByteArray& bytes, std::int64_t maxPixels = doodle::kMaxPicturePixels) {
    try {
        decode(bytes, maxPixels);
    } catch (const PictureError& e) {
        return e.what();
    }
    return "<no error>";
}

// rows[y] lists the colours of picture row y, top row first.
Bitmap picture(const std::vector<std::vector<Colour>>& rows) {
    Bitmap b(static_cast<int>(rows.front().size()), static_cast<int>(rows.size()));
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < rows[y].size(); ++x) b.setPixel(static_cast<int>(x), static_cast<int>(y), rows[y][x]);
    return b;
}

const std::string kInvalid = "Bitmap image is not valid";

// A 5 x 2 24-bit picture: 15 bytes a row, stored in 16.
BitmapFile fiveByTwo() {
    BitmapFile f;
    f.width = 5;
    f.height = 2;
    QByteArray bottom, top;
    for (int x = 0; x < 5; ++x) {
        bottom += bytesOf({x * 10, x * 20, x * 30});  // B, G, R
        top += bytesOf({255 - x, 0, x});
    }
    f.pixels = bottom + QByteArray(1, '\0') + top + QByteArray(1, '\0');
    return f;
}

TEST(BitmapReader, TheLastRowMayLackItsPaddingButNotAPixelByte) {
    const BitmapFile f = fiveByTwo();
    std::vector<Colour> bottom, top;
    for (int x = 0; x < 5; ++x) {
        bottom.push_back(doodle::rgb(static_cast<std::uint8_t>(x * 30), static_cast<std::uint8_t>(x * 20),
                                     static_cast<std::uint8_t>(x * 10)));
        top.push_back(doodle::rgb(static_cast<std::uint8_t>(x), 0, static_cast<std::uint8_t>(255 - x)));
    }
    const Bitmap expected = picture({top, bottom});
    const QByteArray full = f.bytes();
    EXPECT_EQ(decode(full), expected);
    EXPECT_EQ(decode(full.left(full.size() - 1)), expected);     // no padding after the last row
    EXPECT_EQ(messageOf(full.left(full.size() - 2)), kInvalid);  // its last pixel byte missing
}

TEST(BitmapReader, TopDownRowsAndTheCoreHeader) {
    BitmapFile topDown = fiveByTwo();
    topDown.height = -2;
    Bitmap flipped = decode(fiveByTwo().bytes());
    EXPECT_EQ(decode(topDown.bytes()).row(0)[0], flipped.row(1)[0]);

    // 12-byte header: 16-bit sizes, 3-byte palette entries.
    BitmapFile core;
    core.headerSize = 12;
    core.width = 3;
    core.height = 2;
    core.bitsPerPixel = 8;
    core.palette = {kRed, kGreen, kBlue};
    core.pixels = bytesOf({2, 1, 0, 0, /* top: */ 0, 0, 2, 0});
    EXPECT_EQ(decode(core.bytes()), picture({{kRed, kRed, kBlue}, {kBlue, kGreen, kRed}}));
    core.bitsPerPixel = 24;
    core.palette.clear();
    core.pixels = bytesOf({1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 0, 0});
    EXPECT_EQ(decode(core.bytes()), picture({{0x070809, 0x040506, 0x010203}, {0x030201, 0x060504, 0x090807}}));
}

TEST(BitmapReader, PaletteDepthsAndChannelMasks) {
    struct Case {
        const char* label;
        BitmapFile file;
        Bitmap expected;
    };
    auto paletted = [](int bits, QByteArray row) {
        BitmapFile f;
        f.width = 4;
        f.bitsPerPixel = bits;
        f.palette = {kRed, kGreen, kBlue, kGrey};
        f.pixels = row;
        return f;
    };
    auto masked = [](int bits, std::uint32_t compression, std::vector<std::uint32_t> masks, QByteArray row) {
        BitmapFile f;
        f.width = 2;
        f.bitsPerPixel = bits;
        f.compression = compression;
        f.masks = masks;
        f.pixels = row;
        return f;
    };
    auto withHeaderSize = [](int size, BitmapFile f) {
        f.headerSize = size;
        return f;
    };
    const Case cases[] = {
        {"1 bit", paletted(1, bytesOf({0x50, 0, 0, 0})), picture({{kRed, kGreen, kRed, kGreen}})},
        {"4 bits", paletted(4, bytesOf({0x32, 0x10, 0, 0})), picture({{kGrey, kBlue, kGreen, kRed}})},
        {"8 bits, index past the palette is black", paletted(8, bytesOf({3, 200, 1, 0})),
         picture({{kGrey, kBlack, kGreen, kRed}})},
        // 5-5-5 by default; 31 becomes 255 and 16 becomes 132 (the top bits repeated).
        {"16 bits", masked(16, 0, {}, bytesOf({0x00, 0x7c, 0x10, 0x42})), picture({{kRed, 0x848484}})},
        {"16 bits 5-6-5", masked(16, 3, {0xf800, 0x07e0, 0x001f}, bytesOf({0xe0, 0x07, 0x1f, 0x00})),
         picture({{kGreen, kBlue}})},
        {"32 bits", masked(32, 0, {}, bytesOf({1, 2, 3, 99, 4, 5, 6, 99})), picture({{0x030201, 0x060504}})},
        {"32 bits, masks", masked(32, 3, {0xff, 0xff00, 0xff0000}, bytesOf({1, 2, 3, 0, 4, 5, 6, 0})),
         picture({{0x010203, 0x040506}})},
        {"24 bits, 124-byte header", withHeaderSize(124, masked(24, 0, {}, bytesOf({1, 2, 3, 4, 5, 6, 0, 0}))),
         picture({{0x030201, 0x060504}})},
    };
    for (const Case& c : cases) EXPECT_EQ(decode(c.file.bytes()), c.expected) << c.label;
}

// Runs, an end of line, a move, a literal run with its padding byte and the end marker; pixels
// never reached keep palette entry 0.
TEST(BitmapReader, BothRunLengthEncodings) {
    BitmapFile rle8;
    rle8.width = 6;
    rle8.height = 3;
    rle8.bitsPerPixel = 8;
    rle8.compression = 1;
    rle8.palette = {kGrey, kRed, kGreen, kBlue};
    rle8.pixels = bytesOf({3, 1, 2, 2, 0, 0,  // bottom row: red red red green green, one left over
                           0, 2, 1, 0,        // move right 1
                           0, 3, 3, 1, 2, 0,  // literal blue red green, padded to an even count
                           0, 1});            // end of picture: the top row is never reached
    EXPECT_EQ(decode(rle8.bytes()), picture({{kGrey, kGrey, kGrey, kGrey, kGrey, kGrey},
                                             {kGrey, kBlue, kRed, kGreen, kGrey, kGrey},
                                             {kRed, kRed, kRed, kGreen, kGreen, kGrey}}));

    BitmapFile rle4 = rle8;
    rle4.bitsPerPixel = 4;
    rle4.compression = 2;
    rle4.pixels = bytesOf({5, 0x12, 0, 0,     // bottom row: red green red green red
                           0, 3, 0x31, 0x20,  // literal blue red green (two bytes, already even)
                           2, 0x33,           // blue blue
                           0, 2, 0, 1,        // move up 1
                           1, 0x10, 0, 1});   // red, then the end
    EXPECT_EQ(decode(rle4.bytes()), picture({{kGrey, kGrey, kGrey, kGrey, kGrey, kRed},
                                             {kBlue, kRed, kGreen, kBlue, kBlue, kGrey},
                                             {kRed, kGreen, kRed, kGreen, kRed, kGrey}}));

    BitmapFile topDown = rle8;
    topDown.height = -3;
    EXPECT_EQ(messageOf(topDown.bytes()), kInvalid);  // run-length rows only go upwards
}

// The header lengths read: 12 (the core header) and 40 to 124; every other length, just below
// or past each of these and far beyond, is refused before anything is read into the header.
TEST(BitmapReader, HeaderLengthsAtAndPastEachAcceptedSize) {
    BitmapFile longest;
    longest.headerSize = 124;  // room in the file for whatever length the field claims
    longest.width = 2;
    longest.pixels = bytesOf({1, 2, 3, 4, 5, 6, 0, 0});
    const Bitmap expected = picture({{0x030201, 0x060504}});
    BitmapFile core = longest;
    core.headerSize = 12;
    EXPECT_EQ(decode(core.bytes()), expected) << 12;

    const struct {
        std::uint32_t claimed;
        bool accepted;
    } cases[] = {
        {11, false},  {13, false},   {39, false},         {40, true},          {41, true},          {52, true},
        {56, true},   {64, true},    {108, true},         {123, true},         {124, true},         {125, false},
        {128, false}, {1000, false}, {0x7fffffff, false}, {0x80000000, false}, {0xffffffff, false},
    };
    // A gap before the pixels, so that no later check (the pixels must follow the headers) can
    // stand in for the length's own.
    constexpr int Gap = 1024;
    QByteArray spaced = longest.bytes();
    spaced.insert(14 + 124, QByteArray(Gap, '\0'));
    const auto put32 = [](QByteArray& bytes, int at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xff);
    };
    put32(spaced, 10, 14 + 124 + Gap);
    ASSERT_EQ(decode(spaced), expected);
    for (const auto& c : cases) {
        QByteArray bytes = spaced;
        put32(bytes, 14, c.claimed);
        if (c.accepted) EXPECT_EQ(decode(bytes), expected) << c.claimed;
        else EXPECT_EQ(messageOf(bytes), kInvalid) << c.claimed;
    }
}

// The channel masks follow a 40-byte header (four with the alpha variant) and lie inside a
// header of 52 bytes or more.
TEST(BitmapReader, ChannelMasksAfterOrInsideTheHeader) {
    const struct {
        int headerSize;
        std::uint32_t compression;
        bool inside;
    } cases[] = {{40, 3, false}, {40, 6, false}, {51, 3, false}, {52, 3, true}, {56, 6, true}, {108, 3, true}};
    for (const auto& c : cases) {
        BitmapFile f;
        f.headerSize = c.headerSize;
        f.width = 2;
        f.bitsPerPixel = 32;
        f.compression = c.compression;
        f.masks = {0xff, 0xff00, 0xff0000};
        if (c.compression == 6 && !c.inside) f.masks.push_back(0xff000000);
        f.masksInHeader = c.inside;
        f.pixels = bytesOf({1, 2, 3, 0, 4, 5, 6, 0});
        EXPECT_EQ(decode(f.bytes()), picture({{0x010203, 0x040506}}))
            << c.headerSize << ", compression " << c.compression;
    }
}

// A literal run of an odd number of bytes is followed by one pad byte (here not zero, as a
// careless writer leaves it), and the data goes on after it.
TEST(BitmapReader, OddLiteralRunsSkipTheirPadByteAndTheDataGoesOn) {
    const Colour R = kRed, G = kGreen, B = kBlue, o = kGrey;
    struct Case {
        const char* label;
        int bitsPerPixel;
        QByteArray pixels;
        Bitmap expected;
    };
    const Case cases[] = {
        {"RLE8: literals of 3 and 5 bytes", 8,
         bytesOf({0, 3, 1, 2, 3, 7, 2, 1, 0, 5, 3, 2, 1, 2, 3, 7, 0, 0, 0, 3, 3, 3, 3, 7, 0, 1}),
         picture({{B, B, B, o, o, o, o, o, o, o, o, o, o, o}, {R, G, B, R, R, B, G, R, G, B, o, o, o, o}})},
        {"RLE4: literals of 3 bytes (5 and 6 pixels) and of 2", 4,
         bytesOf({0, 5, 0x12, 0x31, 0x20, 7, 3, 0x12, 0, 6, 0x33, 0x22, 0x11, 7, 0, 0, 0, 3, 0x32, 0x10, 0, 1}),
         picture({{B, G, R, o, o, o, o, o, o, o, o, o, o, o}, {R, G, B, R, G, R, G, R, B, B, G, G, R, R}})},
    };
    for (const Case& c : cases) {
        BitmapFile f;
        f.width = 14;
        f.height = 2;
        f.bitsPerPixel = c.bitsPerPixel;
        f.compression = c.bitsPerPixel == 8 ? 1 : 2;
        f.palette = {kGrey, kRed, kGreen, kBlue};
        f.pixels = c.pixels;
        EXPECT_EQ(decode(f.bytes()), c.expected) << c.label;
    }
}

// A few bytes of runs may stand for a large picture: it is still a valid file.
TEST(BitmapReader, TinyRunLengthFilesDeclaringALargeSizeAreRead) {
    for (int compression : {1, 2}) {
        BitmapFile f;
        f.width = 3000;
        f.height = 2000;
        f.bitsPerPixel = compression == 1 ? 8 : 4;
        f.compression = static_cast<std::uint32_t>(compression);
        f.palette = {kGrey, kRed};
        f.pixels = bytesOf({255, compression == 1 ? 1 : 0x11, 0, 1});
        ASSERT_LT(f.bytes().size(), 100);
        const Bitmap b = decode(f.bytes());
        ASSERT_EQ(b.width(), 3000);
        ASSERT_EQ(b.height(), 2000);
        EXPECT_EQ(b.pixel(254, 1999), kRed);
        EXPECT_EQ(b.pixel(255, 1999), kGrey);
        EXPECT_EQ(b.pixel(2999, 0), kGrey);
    }
}

TEST(BitmapReader, SizeLimitsHoldExactlyAtTheEdge) {
    EXPECT_TRUE(doodle::isAcceptablePictureSize(16384, 16384));
    EXPECT_FALSE(doodle::isAcceptablePictureSize(16385, 16384));
    EXPECT_TRUE(doodle::isAcceptablePictureSize(65535, 4096));
    EXPECT_FALSE(doodle::isAcceptablePictureSize(65536, 1));
    EXPECT_FALSE(doodle::isAcceptablePictureSize(1, 65536));
    EXPECT_FALSE(doodle::isAcceptablePictureSize(0, 1));

    auto grey = [](std::int32_t width, std::int32_t height) {
        BitmapFile f;
        f.width = width;
        f.height = height;
        f.bitsPerPixel = 8;
        f.palette = {kGrey};
        f.pixels = QByteArray(static_cast<qsizetype>((width + 3) / 4 * 4) * std::abs(height), '\0');
        return f.bytes();
    };
    const struct {
        std::int32_t width, height;
        std::int64_t maxPixels;
        bool accepted;
    } cases[] = {
        {8, 8, 64, true},         {8, 9, 64, false},       {9, -8, 64, false},       {65535, 1, 65535, true},
        {65536, 1, 65536, false}, {1, 65535, 65535, true}, {1, -65535, 65535, true}, {1, 65536, 65536, false},
    };
    for (const auto& c : cases) {
        const std::string label =
            std::to_string(c.width) + " x " + std::to_string(c.height) + " of " + std::to_string(c.maxPixels);
        if (c.accepted) {
            const Bitmap b = decode(grey(c.width, c.height), c.maxPixels);
            EXPECT_EQ(b.width(), c.width) << label;
            EXPECT_EQ(b.pixel(b.width() - 1, b.height() - 1), kGrey) << label;
        } else {
            EXPECT_EQ(messageOf(grey(c.width, c.height), c.maxPixels), kInvalid) << label;
        }
    }
}

}  // namespace
