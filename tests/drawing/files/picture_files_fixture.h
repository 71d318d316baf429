// What the picture file tests share: test pictures, raw bytes of files and their fields,
// pictures compared, and a temporary folder per test.
#pragma once

#include <gtest/gtest.h>

#include "PictureFiles.h"
#include "bitmap_builder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

// Smooth gradients with a few hard edges: JPEG keeps it close, and any swapped channel, flipped
// row or shifted column shows.
inline QImage testPattern(int width, int height) {
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int r = x * 255 / std::max(1, width - 1);
            const int g = y * 255 / std::max(1, height - 1);
            const int b = (x / 16 + y / 16) % 2 ? 200 : 40;
            image.setPixel(x, y, qRgb(r, g, b));
        }
    return image;
}

// Pseudo-random pixels: large when compressed, and exact round trips cannot pass by luck.
inline QImage noisePattern(int width, int height) {
    QImage image(width, height, QImage::Format_RGB888);
    unsigned state = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            state = state * 1103515245u + 12345u;
            image.setPixel(x, y, qRgb((state >> 8) & 255, (state >> 16) & 255, (state >> 24) & 255));
        }
    return image;
}

inline QByteArray readBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

inline void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

inline void putLittle(QByteArray& bytes, int at, std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xff);
}

inline void putBig(QByteArray& bytes, int at, std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) bytes[at + i] = static_cast<char>((value >> (8 * (count - 1 - i))) & 0xff);
}

inline std::uint32_t little(const QByteArray& bytes, int at, int count) {
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) value = (value << 8) | static_cast<std::uint8_t>(bytes[at + i]);
    return value;
}

// A 24-bit bitmap of the image through the shared builder: bottom-up rows (top-down when
// topDown) padded to 4 bytes, blue-green-red order.
inline QByteArray bitmapFileOf(const QImage& image, bool topDown) {
    BitmapFile file;
    file.width = image.width();
    file.height = topDown ? -image.height() : image.height();
    const int stride = (image.width() * 3 + 3) / 4 * 4;
    file.pixels = QByteArray(stride * image.height(), '\0');
    for (int y = 0; y < image.height(); ++y) {
        const int fileRow = topDown ? y : image.height() - 1 - y;
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            const int at = fileRow * stride + x * 3;
            file.pixels[at] = static_cast<char>(qBlue(c));
            file.pixels[at + 1] = static_cast<char>(qGreen(c));
            file.pixels[at + 2] = static_cast<char>(qRed(c));
        }
    }
    return file.bytes();
}

// Plain bitwise CRC-32 as PNG chunks use it, so patched headers stay well-formed.
inline std::uint32_t crc32(const QByteArray& bytes, int from, int count) {
    std::uint32_t crc = 0xffffffffu;
    for (int i = from; i < from + count; ++i) {
        crc ^= static_cast<std::uint8_t>(bytes[i]);
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ ((crc & 1) ? 0xedb88320u : 0);
    }
    return ~crc;
}

// IHDR follows the 8-byte signature: length(4) "IHDR"(4) width(4) height(4) ... crc.
inline QByteArray withPngSize(QByteArray png, std::uint32_t width, std::uint32_t height) {
    putBig(png, 16, width, 4);
    putBig(png, 20, height, 4);
    putBig(png, 29, crc32(png, 12, 17), 4);
    return png;
}

// The start-of-frame segment holds height then width, each 16 bits, after marker, length, precision.
inline QByteArray withJpegSize(QByteArray jpeg, std::uint32_t width, std::uint32_t height) {
    const qsizetype sof = jpeg.indexOf(QByteArray("\xff\xc0", 2));
    if (sof < 0) return {};
    putBig(jpeg, static_cast<int>(sof + 5), height, 2);
    putBig(jpeg, static_cast<int>(sof + 7), width, 2);
    return jpeg;
}

// ---- comparisons ----------------------------------------------------------------------------

inline ::testing::AssertionResult samePixels(const QImage& actual, const QImage& expected) {
    if (actual.size() != expected.size())
        return ::testing::AssertionFailure() << "size " << actual.width() << "x" << actual.height() << ", expected "
                                             << expected.width() << "x" << expected.height();
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x)
            if ((actual.pixel(x, y) & 0xffffff) != (expected.pixel(x, y) & 0xffffff))
                return ::testing::AssertionFailure() << "pixel (" << x << "," << y << ") differs";
    return ::testing::AssertionSuccess();
}

struct ChannelError {
    double mean = 0;
    int worst = 0;
};

inline ChannelError channelError(const QImage& a, const QImage& b) {
    long long total = 0;
    ChannelError e;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            for (int d : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q)}) {
                total += std::abs(d);
                e.worst = std::max(e.worst, std::abs(d));
            }
        }
    e.mean = static_cast<double>(total) / (3.0 * a.width() * a.height());
    return e;
}

inline std::string jpegError(int code) { return "JPEG error #" + std::to_string(code); }

// The picture read back as an image, for comparisons with the pictures the tests wrote.
inline QImage readBack(const QString& path) { return doodle::readPicture(path).toImage(); }

inline std::string messageOf(const QString& path) {
    try {
        doodle::readPicture(path);
    } catch (const doodle::PictureError& error) {
        return error.what();
    }
    return "<no error>";
}

class PictureFiles : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }
    QStringList entries() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }
};
