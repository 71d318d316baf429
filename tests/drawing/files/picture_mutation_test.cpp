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

namespace {

QImage testPicture(bool grey) {
    QImage image(37, 23, grey ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(x * 7, y * 11, (x * y) & 255));
    return image;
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
        bool grey;
    } formats[] = {{"colour.jpg", false}, {"grey.jpeg", true}, {"picture.bmp", false}, {"picture.png", false}};
    for (const auto& format : formats) {
        const QString original = dir.filePath(format.name);
        doodle::writePicture(testPicture(format.grey), original);
        QFile in(original);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        const QByteArray good = in.readAll();
        const QString damaged = dir.filePath(QString("damaged-") + format.name);
        int refused = 0;
        for (int round = 0; round < 400; ++round) {
            QFile out(damaged);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(mutated(good, rng));
            out.close();
            try {
                const QImage picture = doodle::readPicture(damaged);
                EXPECT_FALSE(picture.isNull()) << format.name << " round " << round;
            } catch (const doodle::PictureError& e) {
                EXPECT_STRNE(e.what(), "") << format.name << " round " << round;
                ++refused;
            }
        }
        EXPECT_GT(refused, 0) << format.name << ": no damage was ever noticed";
    }
}

}  // namespace
