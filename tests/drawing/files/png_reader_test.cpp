// The PNG reader on every colour type and depth, interlaced or not: the same 24-bit pixels as
// Qt's own reader gives once alpha is dropped.
#include <gtest/gtest.h>

#include "PictureFiles.h"

#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>

#include <csetjmp>
#include <vector>

#include <png.h>

namespace {

QImage pattern(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    // Red wraps past 255, since qRgba keeps the low eight bits of each value: x = 29 gives 261,
    // stored as 5. Alpha is (x + y) * 5 & 255, so it varies from pixel to pixel, and a reader that
    // blended it would give other colours.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgba(x * 9, y * 7, (x * y) & 255, (x + y) * 5 & 255));
    return image;
}

// What Qt reads, alpha dropped rather than blended.
QImage qtReading(const QString& path) {
    QImageReader reader(path, "png");
    reader.setAutoTransform(false);
    QImage image = reader.read();
    // ARGB32 comes first, so that palette, grey and 16-bit images all arrive at plain
    // unpremultiplied colours; RGB32 then makes every pixel opaque without touching red, green or
    // blue.
    return image.convertToFormat(QImage::Format_ARGB32)
        .convertToFormat(QImage::Format_RGB32)
        .convertToFormat(QImage::Format_RGB888);
}

bool encodeInterlaced(png_structp png, png_infop info, FILE* out, const QImage& rgb, png_bytepp rows) {
    // A libpng error jumps back here and becomes false. The jump runs no destructors, so the image
    // and the row vector belong to the caller.
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, out);
    png_set_IHDR(png, info, static_cast<png_uint_32>(rgb.width()), static_cast<png_uint_32>(rgb.height()), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_ADAM7, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // This stores only the pointers; the rows must stay alive until png_write_png returns.
    png_set_rows(png, info, rows);
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    return true;
}

// Qt writes no interlaced files; libpng does.
bool writeInterlaced(const QImage& picture, const QString& path) {
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    FILE* out = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (out == nullptr) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<png_bytep> rows(static_cast<size_t>(rgb.height()));
    // A pointer per row takes care of the padding of scan lines to four bytes: 37 pixels are 111
    // bytes, but the next row starts at 112.
    for (int y = 0; y < rgb.height(); ++y) rows[static_cast<size_t>(y)] = const_cast<png_bytep>(rgb.constScanLine(y));
    const bool ok = encodeInterlaced(png, info, out, rgb, rows.data());
    // Reached after success and failure alike, since errors come back as a return value.
    png_destroy_write_struct(&png, &info);
    std::fclose(out);
    return ok;
}

TEST(PngReader, EveryColourTypeGivesWhatQtReadsWithoutAlpha) {
    QTemporaryDir dir;
    // Neither side is a multiple of eight, so one-bit rows end inside a byte and the interlace
    // passes end in partial blocks.
    const QImage source = pattern(37, 19);
    const struct {
        const char* label;
        QImage image;
    } cases[] = {
        {"RGB", source.convertToFormat(QImage::Format_RGB32)},
        {"RGBA", source},
        {"palette", source.convertToFormat(QImage::Format_Indexed8)},
        {"palette with transparency", source.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither)},
        {"one bit", source.convertToFormat(QImage::Format_Mono)},
        {"grey", source.convertToFormat(QImage::Format_Grayscale8)},
        {"grey 16 bits", source.convertToFormat(QImage::Format_Grayscale16)},
        {"RGBA 16 bits", source.convertToFormat(QImage::Format_RGBA64)},
    };
    for (const auto& c : cases) {
        const QString file = dir.filePath("case.png");
        ASSERT_TRUE(QImageWriter(file, "png").write(c.image)) << c.label;
        // QImage's comparison includes the format, so toImage() has to give RGB888 too.
        EXPECT_EQ(doodle::readPicture(file).toImage(), qtReading(file)) << c.label;
    }
    const QString interlaced = dir.filePath("interlaced.png");
    ASSERT_TRUE(writeInterlaced(source, interlaced));
    EXPECT_EQ(doodle::readPicture(interlaced).toImage(), qtReading(interlaced));
    // Compared with the source as well, so the check doesn't rest on Qt's reader alone.
    EXPECT_EQ(doodle::readPicture(interlaced).toImage(),
              source.convertToFormat(QImage::Format_RGB32).convertToFormat(QImage::Format_RGB888));
}

}  // namespace
