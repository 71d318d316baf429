// Damaged picture files of every format the program reads: random bytes overwritten, runs
// removed or repeated, files cut short. Each read gives a picture or PictureError, never a
// crash or a read outside the file (the sanitizer build runs this too).
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <random>

#include "PictureFiles.h"
#include "jpeg_reference.h"

namespace {

QImage testPicture() {
    QImage image(37, 23, QImage::Format_RGB888);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(x * 7, y * 11, (x * y) & 255));
    return image;
}

// The program writes colour JPEGs only; a one-component file comes from libjpeg directly, so
// that the grey decoder is attacked too.
QByteArray greyJpeg() {
    const QImage grey = testPicture().convertToFormat(QImage::Format_Grayscale8);
    std::vector<std::uint8_t> levels;
    for (int y = 0; y < grey.height(); ++y)
        levels.insert(levels.end(), grey.constScanLine(y), grey.constScanLine(y) + grey.width());
    return referenceGreyJpeg(levels, grey.width(), grey.height());
}

QByteArray written(const QString& path) {
    doodle::writePicture(testPicture(), path);
    QFile in(path);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

QByteArray mutated(const QByteArray& original, std::mt19937& rng) {
    QByteArray bytes = original;
    auto below = [&rng](qsizetype n) { return std::uniform_int_distribution<qsizetype>(0, n - 1)(rng); };
    switch (below(4)) {
        case 0:  // a few bytes anywhere, the headers included
            for (qsizetype k = below(8) + 1; k > 0; --k) bytes[below(bytes.size())] = char(below(256));
            break;
        case 1:  // cut short
            bytes.truncate(below(bytes.size()));
            break;
        case 2:  // a run removed
            bytes.remove(below(bytes.size()), below(64) + 1);
            break;
        default:  // a run repeated
            const qsizetype at = below(bytes.size());
            bytes.insert(at, bytes.mid(at, below(64) + 1));
            break;
    }
    return bytes;
}

TEST(PictureMutation, DamagedFilesGiveAPictureOrAPictureError) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::mt19937 rng(4242);
    const struct {
        const char* name;
        QByteArray good;
    } formats[] = {{"colour.jpg", written(dir.filePath("colour.jpg"))},
                   {"grey.jpeg", greyJpeg()},
                   {"picture.bmp", written(dir.filePath("picture.bmp"))},
                   {"picture.png", written(dir.filePath("picture.png"))}};
    ASSERT_EQ(componentCount(formats[1].good), 1);
    for (const auto& format : formats) {
        const QByteArray& good = format.good;
        ASSERT_FALSE(good.isEmpty()) << format.name;
        const QString damaged = dir.filePath(QString("damaged-") + format.name);
        int refused = 0;
        for (int round = 0; round < 400; ++round) {
            QFile out(damaged);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(mutated(good, rng));
            out.close();
            try {
                const doodle::Bitmap picture = doodle::readPicture(damaged);
                EXPECT_FALSE(picture.isEmpty()) << format.name << " round " << round;
            } catch (const doodle::PictureError& e) {
                EXPECT_STRNE(e.what(), "") << format.name << " round " << round;
                ++refused;
            }
        }
        EXPECT_GT(refused, 0) << format.name << ": no damage was ever noticed";
    }
}

}  // namespace
