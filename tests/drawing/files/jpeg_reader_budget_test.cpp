// What opening a picture may cost: the scans a JPEG may have shrink as its picture grows, grey
// JPEGs take their 236 levels by a table identical to libjpeg's quantizer without dithering,
// and a tiny file declaring the largest picture takes little memory before it fails.
#include <gtest/gtest.h>

#include "PictureFiles.h"
#include "jpeg_reference.h"

#include <QBuffer>
#include <QFile>
#include <QImage>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <zlib.h>

namespace {

using doodle::PictureFormat;

std::string decodeMessage(const QByteArray& bytes, PictureFormat format, std::int64_t maxPixels) {
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    try {
        doodle::decodePicture(buffer, format, maxPixels);
    } catch (const doodle::PictureError& e) {
        return e.what();
    }
    return "<no error>";
}

QImage decode(const QByteArray& bytes, PictureFormat format) {
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return doodle::decodePicture(buffer, format).toImage();
}

QImage pattern(int width, int height) {
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgb(x * 4, y * 5, (x ^ y) & 255));
    return image;
}

// The scans allowed are 16 for a picture as large as the largest accepted one (maxPixels here,
// so that a small file shows it), proportionally more for smaller ones, never more than 500.
TEST(JpegScanBudget, ScansTimesAreaIsBounded) {
    const EncodedRgb base = referenceEncode(pattern(48, 32), JDCT_ISLOW, Layout::ManyScans);
    ASSERT_TRUE(base.ok);
    const std::int64_t area = 48 * 32;
    const struct {
        std::int64_t maxPixels;
        int scans;
        const char* message;  // null: the picture opens
    } cases[] = {
        {area, 16, nullptr},
        {area, 17, "JPEG error: more than 16 scans"},
        {area * 4, 64, nullptr},
        {area * 4, 65, "JPEG error: more than 64 scans"},
        {area * 3 / 2, 25, "JPEG error: more than 24 scans"},
        {area * 1000, 501, "JPEG error: more than 500 scans"},
    };
    for (const auto& c : cases) {
        const QByteArray jpeg = withLastScanRepeated(base.bytes, c.scans - 4);
        const std::string message = decodeMessage(jpeg, PictureFormat::Jpeg, c.maxPixels);
        EXPECT_EQ(message, c.message ? c.message : "<no error>") << c.maxPixels << " " << c.scans;
    }
}

// libjpeg's one-pass quantizer for 236 greys with dithering off, as the general routine the
// table replaces.
QImage quantizedGreyReference(const QByteArray& jpeg) {
    jpeg_decompress_struct info{};
    ReferenceErrors errors;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = referenceErrorExit;
    QImage image;
    if (setjmp(errors.jump) == 0) {
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(jpeg.constData()),
                     static_cast<unsigned long>(jpeg.size()));
        jpeg_read_header(&info, TRUE);
        info.dct_method = JDCT_FLOAT;
        info.quantize_colors = TRUE;
        info.desired_number_of_colors = 236;
        info.dither_mode = JDITHER_NONE;
        jpeg_start_decompress(&info);
        image =
            QImage(static_cast<int>(info.output_width), static_cast<int>(info.output_height), QImage::Format_RGB888);
        std::vector<JSAMPLE> row(info.output_width);
        while (info.output_scanline < info.output_height) {
            JSAMPROW rows[1] = {row.data()};
            const int y = static_cast<int>(info.output_scanline);
            jpeg_read_scanlines(&info, rows, 1);
            for (JDIMENSION x = 0; x < info.output_width; ++x) {
                const int level = info.colormap[0][row[x]];
                image.setPixel(static_cast<int>(x), y, qRgb(level, level, level));
            }
        }
        jpeg_finish_decompress(&info);
    }
    jpeg_destroy_decompress(&info);
    return image;
}

TEST(JpegGrey, LevelsAreThoseOfLibjpegsQuantizerWithoutDithering) {
    // Every grey, in rows of different phase so the decoded values cover all 256 of them.
    const int width = 256, height = 24;
    std::vector<std::uint8_t> levels(width * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            levels[static_cast<size_t>(y * width + x)] = static_cast<std::uint8_t>(x + 11 * y);
    const QByteArray jpeg = referenceGreyJpeg(levels, width, height);
    ASSERT_EQ(componentCount(jpeg), 1);
    const QImage reference = quantizedGreyReference(jpeg);
    ASSERT_FALSE(reference.isNull());
    EXPECT_EQ(decode(jpeg, PictureFormat::Jpeg), reference);
}

// ---- memory before data ------------------------------------------------------------------------

constexpr int kSide = 16384;
constexpr std::int64_t kPictureBytes = std::int64_t{kSide} * kSide * 3;

std::int64_t peakResidentKiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::atoll(line.c_str() + 6);
    return -1;
}

// The growth of the process's peak resident size while work runs; -1 where the peak cannot be
// reset.
std::int64_t peakGrowthBytes(const std::function<void()>& work) {
    {
        std::ofstream reset("/proc/self/clear_refs");
        if (!(reset << "5" << std::flush)) return -1;
    }
    const std::int64_t before = peakResidentKiB();
    work();
    return (peakResidentKiB() - before) * 1024;
}

// A small file's frame header made to declare the largest picture; its data ends long before.
QByteArray declaringLargestPicture(const QByteArray& jpeg) {
    QByteArray patched = jpeg;
    for (const char* sof : {"\xff\xc0", "\xff\xc2"}) {
        const qsizetype at = patched.indexOf(QByteArray(sof, 2));
        if (at < 0) continue;
        patched[at + 5] = patched[at + 7] = static_cast<char>(kSide >> 8);
        patched[at + 6] = patched[at + 8] = static_cast<char>(kSide & 0xff);
    }
    return patched;
}

QByteArray pngChunk(const char* type, const QByteArray& data) {
    QByteArray body = QByteArray(type, 4) + data;
    QByteArray chunk;
    auto put32 = [&chunk](std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) chunk.append(static_cast<char>(v >> shift));
    };
    put32(static_cast<std::uint32_t>(data.size()));
    chunk += body;
    put32(static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(body.constData()), static_cast<uInt>(body.size()))));
    return chunk;
}

// The signature, the header of a kSide x kSide colour picture and the data of its first rows.
QByteArray pngCutAfterFirstRows() {
    QByteArray header;
    for (int shift = 24; shift >= 0; shift -= 8) header.append(static_cast<char>(kSide >> shift));
    header += header;
    header += QByteArray("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, no interlace
    const QByteArray rows(4 * (1 + 3 * kSide), '\0');
    const QByteArray zlibStream = qCompress(rows).mid(4);  // without Qt's length prefix
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", zlibStream);
}

TEST(PictureMemory, ATinyFileDeclaringTheLargestPictureCostsLittleBeforeFailing) {
    const QByteArray baseline = referenceEncode(pattern(48, 32), JDCT_ISLOW).bytes;
    const QByteArray progressive = referenceEncode(pattern(48, 32), JDCT_ISLOW, Layout::Progressive).bytes;
    const struct {
        const char* name;
        QByteArray bytes;
        PictureFormat format;
    } cases[] = {
        {"baseline JPEG", declaringLargestPicture(baseline), PictureFormat::Jpeg},
        {"progressive JPEG", declaringLargestPicture(progressive), PictureFormat::Jpeg},
        {"PNG", pngCutAfterFirstRows(), PictureFormat::Png},
    };
    for (const auto& c : cases) {
        ASSERT_LT(c.bytes.size(), 4096) << c.name;
        std::string message;
        const std::int64_t growth =
            peakGrowthBytes([&] { message = decodeMessage(c.bytes, c.format, doodle::kMaxPicturePixels); });
        if (growth < 0) GTEST_SKIP() << "the peak resident size cannot be reset here";
        EXPECT_NE(message, "<no error>") << c.name;
        EXPECT_LT(growth, kPictureBytes / 4) << c.name << ": " << message;
    }
}

}  // namespace
