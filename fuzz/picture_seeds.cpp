/*
 * Builds small BMP, PNG and JPEG files in memory as starting inputs for the picture fuzzers.
 * pictureSeeds chooses the format. Each builder starts with a file from the program's own writer,
 * then adds variants made with Qt, BitmapFile or the JPEG reference encoder, and seedOf turns each
 * result into the common byte vector.
 */
#include "picture_seeds.h"

#include "PictureFiles.h"
#include "bitmap_builder.h"
#include "jpeg_reference.h"

#include <QBuffer>
#include <QColor>
#include <QImageWriter>
#include <QTemporaryDir>

namespace fuzz {
namespace {

using Seeds = std::vector<std::vector<std::uint8_t>>;

// qRgba keeps the low 8 bits of each channel, so larger pictures wrap: at x = 23 red is 368 - 256
// = 112. Alpha is 255 along the top row and left column and falls away from them, which gives the
// writers partly transparent pixels.
QImage pattern(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgba(x * 16, y * 20, (x ^ y) * 8, 255 - x * y));
    return image;
}

std::vector<std::uint8_t> seedOf(const QByteArray& bytes) { return {bytes.begin(), bytes.end()}; }

// The program's own writer, through a file as the program uses it.
QByteArray written(const QImage& picture, const char* name) {
    // The folder is deleted when dir goes out of scope, so the bytes are read out before
    // returning. If the file can't be opened, the result is empty.
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    doodle::writePicture(picture, path);
    QFile in(path);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

QByteArray qtPng(const QImage& picture) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(picture);
    return bytes;
}

BitmapFile bitmap(int bits, std::uint32_t compression, QByteArray pixels) {
    BitmapFile f;
    f.width = 8;
    f.height = 4;
    f.bitsPerPixel = bits;
    f.compression = compression;
    if (bits <= 8) f.palette = {0x000000, 0xff0000, 0x00ff00, 0x0000ff, 0xffff00, 0x808080, 0xffffff, 0x123456};
    f.pixels = std::move(pixels);
    return f;
}

// Values wrap modulo 256: 11, 48, 85, and 14 at index 7. As 37 is odd, no value repeats within 256
// bytes.
QByteArray filled(int bytes) {
    QByteArray b(bytes, '\0');
    for (int i = 0; i < bytes; ++i) b[i] = static_cast<char>(i * 37 + 11);
    return b;
}

Seeds bitmaps() {
    Seeds seeds;
    seeds.push_back(seedOf(written(pattern(13, 7), "seed.bmp")));
    // BMP rows are padded to 4 bytes. At 1 bit, 8 pixels need one byte but take (8 + 31) / 32 * 4
    // = 4, so four rows take 16 bytes.
    for (int bits : {1, 4, 8, 24, 32})
        seeds.push_back(seedOf(bitmap(bits, 0, filled((8 * bits + 31) / 32 * 4 * 4)).bytes()));
    BitmapFile fields = bitmap(16, 3, filled(16 * 4));
    fields.masks = {0xf800, 0x07e0, 0x001f};
    seeds.push_back(seedOf(fields.bytes()));
    // A negative height marks rows stored from the top down. The data is still four rows of 24
    // bytes.
    BitmapFile topDown = bitmap(24, 0, filled(24 * 4));
    topDown.height = -4;
    seeds.push_back(seedOf(topDown.bytes()));
    BitmapFile core = bitmap(8, 0, filled(8 * 4));
    core.headerSize = 12;
    seeds.push_back(seedOf(core.bytes()));
    // Run-length data: three pixels of 1, then 2, 3, 5 literally with a padding byte, end of line,
    // a jump one right and one row on, four pixels of 6, end of bitmap.
    seeds.push_back(seedOf(bitmap(8, 1, bytesOf({3, 1, 0, 3, 2, 3, 5, 0, 0, 0, 0, 2, 1, 1, 4, 6, 0, 1})).bytes()));
    // In the 4-bit form a run alternates two indices: 5, 0x12 gives 1, 2, 1, 2, 1.
    seeds.push_back(
        seedOf(bitmap(4, 2, bytesOf({5, 0x12, 0, 4, 0x34, 0x56, 0, 0, 0, 2, 2, 1, 3, 0x77, 0, 1})).bytes()));
    return seeds;
}

Seeds pngs() {
    const QImage source = pattern(11, 9);
    Seeds seeds;
    seeds.push_back(seedOf(written(source, "seed.png")));
    for (QImage::Format format : {QImage::Format_ARGB32, QImage::Format_Indexed8, QImage::Format_Mono,
                                  QImage::Format_Grayscale8, QImage::Format_Grayscale16, QImage::Format_RGBA64})
        seeds.push_back(seedOf(qtPng(source.convertToFormat(format))));
    return seeds;
}

Seeds jpegs() {
    const QImage source = pattern(24, 16).convertToFormat(QImage::Format_RGB888);
    Seeds seeds;
    seeds.push_back(seedOf(written(source, "seed.jpg")));
    seeds.push_back(seedOf(referenceEncode(source, JDCT_ISLOW, Layout::Progressive).bytes));
    seeds.push_back(seedOf(referenceEncode(source, JDCT_ISLOW, Layout::ManyScans).bytes));
    // At the fuzz targets' picture limit a 256 x 256 picture may have 16 scans: this one, flat so
    // that each scan is a few bytes, asks for one more, so mutations land on both sides of the
    // scan budget.
    QImage flat(256, 256, QImage::Format_RGB888);
    flat.fill(QColor(90, 140, 200));
    // 256 x 256 is 65536 pixels, exactly the fuzz target's limit, so the size alone does not get
    // the picture refused.
    seeds.push_back(seedOf(withLastScanRepeated(referenceEncode(flat, JDCT_ISLOW, Layout::ManyScans).bytes, 17 - 4)));
    std::vector<std::uint8_t> levels(24 * 16);
    for (size_t i = 0; i < levels.size(); ++i) levels[i] = static_cast<std::uint8_t>(i * 7);
    seeds.push_back(seedOf(referenceGreyJpeg(levels, 24, 16)));
    return seeds;
}

}  // namespace

// The JPEG name is jpeg, not jpg. An unknown name gives an empty list, which make_seeds reports as
// 0 seeds without failing.
std::vector<std::vector<std::uint8_t>> pictureSeeds(const std::string& format) {
    if (format == "bmp") return bitmaps();
    if (format == "png") return pngs();
    if (format == "jpeg") return jpegs();
    return {};
}

}  // namespace fuzz
