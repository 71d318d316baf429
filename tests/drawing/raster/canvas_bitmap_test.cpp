// The 24-bit bitmap: size, pixels, fill, resize and conversion to and from Qt images.
#include "canvas_test_support.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <climits>
#include <stdexcept>
#include <utility>

namespace doodle {
namespace {

// The counts equal the whole area, 5 x 3 = 15 and 4 x 2 = 8, so no pixel may have another colour.
// One zero side is enough to make a bitmap empty.
TEST(Bitmap, NewBitmapIsWhiteOrTheGivenColour) {
    const Bitmap white(5, 3), red(4, 2, colours::red);
    EXPECT_EQ(white.width(), 5);
    EXPECT_EQ(white.height(), 3);
    EXPECT_EQ(testing::countColour(white, colours::white), 15);
    EXPECT_EQ(testing::countColour(red, colours::red), 8);
    EXPECT_TRUE(Bitmap().isEmpty());
    EXPECT_TRUE(Bitmap(0, 7).isEmpty());
}

TEST(Bitmap, RefusesBadSizes) {
    EXPECT_THROW(Bitmap(-1, 4), std::invalid_argument);
    EXPECT_THROW(Bitmap(4, -1), std::invalid_argument);
    // Each side is a valid int, but their product of ten thousand million pixels is not, so the
    // size has to be checked in a wider type.
    EXPECT_THROW(Bitmap(100000, 100000), std::length_error);
    Bitmap bitmap(3, 3);
    // A refused resize must throw before it changes anything; the old width is still there
    // afterwards.
    EXPECT_THROW(bitmap.resize(-2, 3), std::invalid_argument);
    EXPECT_EQ(bitmap.width(), 3);
}

TEST(Bitmap, PixelsAreStoredAsRedGreenBlueRows) {
    Bitmap bitmap(4, 3);
    bitmap.setPixel(2, 1, rgb(10, 20, 30));
    EXPECT_EQ(bitmap.pixel(2, 1), rgb(10, 20, 30));
    // Three bytes a pixel put x = 2 at offset 6. Byte 5 is the blue of the white pixel to its left
    // and shows that the write did not spill over.
    const std::uint8_t* row = bitmap.row(1);
    EXPECT_EQ(row[6], 10);
    EXPECT_EQ(row[7], 20);
    EXPECT_EQ(row[8], 30);
    EXPECT_EQ(row[5], 255);
}

TEST(Bitmap, OutsidePixelsAreRefusedForReadingAndIgnoredForWriting) {
    Bitmap bitmap(4, 3);
    const Bitmap before = bitmap;
    // Covers the first position past each edge, and extreme values whose byte offset would
    // overflow if it were computed before the range check. The first element is spelled out as a
    // pair to give the list its type.
    for (auto [x, y] : {std::pair{-1, 0}, {4, 0}, {0, -1}, {0, 3}, {INT_MIN, INT_MAX}}) {
        EXPECT_THROW((void)bitmap.pixel(x, y), std::out_of_range);
        bitmap.setPixel(x, y, colours::black);
    }
    EXPECT_EQ(bitmap, before);
}

TEST(Bitmap, FillPaintsEveryPixel) {
    // Starting from noise, a pixel the fill missed would lower the count from 6 x 5 = 30.
    Bitmap bitmap = testing::noise(6, 5, 1);
    bitmap.fill(colours::darkCyan);
    EXPECT_EQ(testing::countColour(bitmap, colours::darkCyan), 30);
}

TEST(Bitmap, ResizeKeepsTheSharedPartAndWhitensTheNew) {
    const Bitmap original = testing::noise(6, 5, 2);
    // Grows both sides, shrinks one while growing the other, shrinks both, and empties. At 3 x 8
    // the first three pixels of rows 0 to 4 survive and rows 5 to 7 are white. A new width moves
    // every row but the first in memory, so the rows cannot simply stay where they are.
    for (auto [w, h] : {std::pair{9, 7}, {3, 8}, {4, 2}, {0, 0}}) {
        SCOPED_TRACE(::testing::Message() << w << " x " << h);
        Bitmap bitmap = original;
        bitmap.resize(w, h);
        ASSERT_EQ(bitmap.width(), w);
        ASSERT_EQ(bitmap.height(), h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                EXPECT_EQ(bitmap.pixel(x, y), x < 6 && y < 5 ? original.pixel(x, y) : colours::white);
    }
}

TEST(Bitmap, ToImageGivesTheSamePixelsInRgb888) {
    // A width of 7 takes 21 bytes a row, which QImage pads to 24; copying all rows as one block
    // would shift each later row.
    const Bitmap bitmap = testing::noise(7, 4, 3);
    const QImage image = bitmap.toImage();
    ASSERT_EQ(image.format(), QImage::Format_RGB888);
    ASSERT_EQ(image.size(), QSize(7, 4));
    // QImage adds an opaque alpha in the top byte, which the mask removes.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 7; ++x) EXPECT_EQ(image.pixel(x, y) & 0xFFFFFF, bitmap.pixel(x, y));
}

TEST(Bitmap, FromImageAcceptsEveryCommonFormat) {
    const Bitmap source = testing::noise(9, 6, 4);
    const QImage rgb = source.toImage();
    for (QImage::Format format :
         {QImage::Format_RGB888, QImage::Format_RGB32, QImage::Format_ARGB32, QImage::Format_ARGB32_Premultiplied}) {
        SCOPED_TRACE(int(format));
        EXPECT_EQ(Bitmap::fromImage(rgb.convertToFormat(format)), source);
    }
}

TEST(Bitmap, FromImageDropsAlphaRatherThanBlending) {
    QImage image(2, 1, QImage::Format_ARGB32);
    // Even a fully transparent pixel keeps its colour. The format must be the unpremultiplied one,
    // since premultiplying by zero would already have lost it.
    image.setPixel(0, 0, qRgba(200, 100, 50, 0));
    image.setPixel(1, 0, qRgba(10, 20, 30, 128));
    const Bitmap bitmap = Bitmap::fromImage(image);
    EXPECT_EQ(bitmap.pixel(0, 0), rgb(200, 100, 50));
    EXPECT_EQ(bitmap.pixel(1, 0), rgb(10, 20, 30));
}

TEST(Bitmap, FromImageExpandsPalettesAndGrey) {
    QImage indexed(3, 2, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(255, 0, 0), qRgb(0, 128, 0), qRgb(1, 2, 3)});
    // For an indexed image setPixel takes a table index: (2, 0) gets index 2, and (0, 1) gets
    // index 1, the same colour as (1, 0).
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) indexed.setPixel(x, y, (x + y) % 3);
    const Bitmap fromIndexed = Bitmap::fromImage(indexed);
    EXPECT_EQ(fromIndexed.pixel(0, 0), rgb(255, 0, 0));
    EXPECT_EQ(fromIndexed.pixel(1, 0), rgb(0, 128, 0));
    EXPECT_EQ(fromIndexed.pixel(2, 0), rgb(1, 2, 3));
    EXPECT_EQ(fromIndexed.pixel(0, 1), rgb(0, 128, 0));

    QImage grey(2, 2, QImage::Format_Grayscale8);
    // A new QImage has undefined content, so it is cleared before the first byte of row 1 is set.
    grey.fill(0);
    *grey.scanLine(1) = 77;
    const Bitmap fromGrey = Bitmap::fromImage(grey);
    EXPECT_EQ(fromGrey.pixel(0, 0), rgb(0, 0, 0));
    EXPECT_EQ(fromGrey.pixel(0, 1), rgb(77, 77, 77));
    EXPECT_TRUE(Bitmap::fromImage(QImage()).isEmpty());
}

}  // namespace
}  // namespace doodle
