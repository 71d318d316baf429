// Reading and writing picture files: round trips, the encoder and decoder settings, file-name
// rules, and saves that fail without harming the old file.
#include <gtest/gtest.h>

#include "jpeg_reference.h"
#include "picture_files_fixture.h"

#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>

#include <csetjmp>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using doodle::PictureError;
using doodle::writePicture;

// ---- file names -----------------------------------------------------------------------------

TEST(PictureFileNames, JpegNamesByTheLastDotOfTheFileNameIgnoringCase) {
    const struct {
        const char* path;
        bool jpeg;
    } cases[] = {
        {"a.jpg", true},
        {"a.JPG", true},
        {"a.Jpeg", true},
        {"/tmp/x/a.jpeg", true},
        {"a.bmp.jpg", true},
        {".jpg", true},
        {"a.jpg.bmp", false},
        {"a.jpe", false},
        {"a.jpgx", false},
        {"jpg", false},
        {"a.", false},
        {"photo.jpg/a", false},
        {"/dir.jpg/picture", false},
        {"a.png", false},
    };
    for (const auto& c : cases) EXPECT_EQ(doodle::isJpegFileName(c.path), c.jpeg) << c.path;
}

TEST_F(PictureFiles, UnknownExtensionsAreRefusedWithTheExtensionAsWritten) {
    const struct {
        const char* name;
        const char* message;
    } cases[] = {
        {"a.tif", "Unknown picture file extension (.tif)"},
        {"a.GIF", "Unknown picture file extension (.GIF)"},
        {"b.jpg.ico", "Unknown picture file extension (.ico)"},
        {"noextension", "Unknown picture file extension (.)"},
    };
    for (const auto& c : cases) {
        writeBytes(path(c.name), bitmapFileOf(testPattern(4, 4), false));
        EXPECT_EQ(messageOf(path(c.name)), c.message) << c.name;
    }
}

TEST_F(PictureFiles, MissingFilesCannotBeOpened) {
    for (const QString name : {"missing.jpg", "missing.bmp", "missing.png"})
        EXPECT_EQ(messageOf(path(name)), ("Cannot open file " + path(name)).toStdString());
}

// ---- round trips ----------------------------------------------------------------------------

QImage greyPalettePicture() {
    QImage grey(16, 3, QImage::Format_Indexed8);
    QList<QRgb> palette;
    for (int i = 0; i < 16; ++i) palette.append(qRgb(i * 16, 255 - i * 16, 7));
    grey.setColorTable(palette);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 16; ++x) grey.setPixel(x, y, static_cast<uint>((x + y) % 16));
    return grey;
}

// What each name receives: the format by its extension (BMP for any other), always 24-bit
// where the format has a depth field, and the same pixels when read back (where readable).
TEST_F(PictureFiles, EachNameReceivesItsFormatAndReadsBackExactly) {
    const QByteArray BMP = "BM", PNG("\x89PNG\r\n\x1a\n", 8);
    const struct {
        const char* name;
        QImage picture;
        QByteArray magic;
        bool readBack;  // a name the readers take
    } cases[] = {
        {"odd.bmp", noisePattern(37, 23), BMP, true},  // odd width: rows need padding
        {"palette.bmp", greyPalettePicture(), BMP, true}, {"a.png", noisePattern(31, 17), PNG, true},
        {"b.PNG", noisePattern(31, 17), PNG, true},       {"a.tif", testPattern(8, 8), BMP, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writePicture(c.picture, path(c.name));
        const QByteArray bytes = readBytes(path(c.name));
        ASSERT_GE(bytes.size(), 54);
        EXPECT_EQ(bytes.left(c.magic.size()), c.magic);
        if (c.magic == BMP) {
            EXPECT_EQ(little(bytes, 28, 2), 24u);  // bits per pixel
        }
        if (c.readBack) {
            EXPECT_TRUE(samePixels(readBack(path(c.name)), c.picture));
        }
    }
}

TEST_F(PictureFiles, HandMadeBitmapsReadInBothRowOrders) {
    const QImage original = noisePattern(5, 3);
    for (bool topDown : {false, true}) {
        writeBytes(path("h.bmp"), bitmapFileOf(original, topDown));
        EXPECT_TRUE(samePixels(readBack(path("h.bmp")), original)) << "top-down " << topDown;
    }
}

TEST_F(PictureFiles, OtherBitmapDepthsQtWritesAreRead) {
    QImage palette = testPattern(20, 10).convertToFormat(QImage::Format_Indexed8);
    QImage mono = testPattern(20, 10).convertToFormat(QImage::Format_Mono);
    for (const QImage& original : {palette, mono}) {
        ASSERT_TRUE(QImageWriter(path("d.bmp"), "bmp").write(original));
        EXPECT_LT(little(readBytes(path("d.bmp")), 28, 2), 24u);
        EXPECT_TRUE(samePixels(readBack(path("d.bmp")), original));
    }
}

TEST_F(PictureFiles, JpegRoundTripStaysCloseAndKeepsTheSize) {
    const QImage original = testPattern(640, 480);
    for (const QString name : {"a.jpg", "b.JPG", "c.jpeg", "d.JPEG"}) {
        writePicture(original, path(name));
        EXPECT_EQ(readBytes(path(name)).left(3), QByteArray("\xff\xd8\xff", 3)) << name.toStdString();
        const QImage back = readBack(path(name));
        ASSERT_EQ(back.size(), QSize(640, 480));
        const ChannelError e = channelError(back, original);
        EXPECT_LT(e.mean, 5.0) << name.toStdString();
        EXPECT_LT(e.worst, 60) << name.toStdString();  // chroma at the checker edges
    }
}

// Byte equality with a plain libjpeg encode at the stated settings, and inequality with the
// integer DCT, pin down quality, baseline tables, defaults and the floating-point DCT together.
TEST_F(PictureFiles, JpegEncodingMatchesLibjpegAtQualityNinetyWithTheFloatDct) {
    const QImage original = testPattern(123, 77);
    writePicture(original, path("e.jpg"));
    const QByteArray written = readBytes(path("e.jpg"));
    const EncodedRgb floatDct = referenceEncode(original, JDCT_FLOAT);
    const EncodedRgb integerDct = referenceEncode(original, JDCT_ISLOW);
    ASSERT_TRUE(floatDct.ok && integerDct.ok);
    ASSERT_NE(floatDct.bytes, integerDct.bytes);
    EXPECT_TRUE(written == floatDct.bytes)
        << written.size() << " bytes written, " << floatDct.bytes.size() << " expected";
    EXPECT_GE(written.indexOf(QByteArray("\xff\xc0", 2)), 0);  // baseline frame
    EXPECT_LT(written.indexOf(QByteArray("\xff\xc2", 2)), 0);  // no progressive frame
}

TEST_F(PictureFiles, JpegDecodingMatchesLibjpegWithTheFloatInverseDct) {
    for (Layout layout : {Layout::Sequential, Layout::Progressive}) {
        const QByteArray jpeg = referenceEncode(noisePattern(65, 33), JDCT_ISLOW, layout).bytes;
        writeBytes(path("n.jpg"), jpeg);
        const QImage floatDct = referenceDecodeRgb(jpeg, JDCT_FLOAT);
        ASSERT_FALSE(samePixels(floatDct, referenceDecodeRgb(jpeg, JDCT_ISLOW)));
        EXPECT_TRUE(samePixels(readBack(path("n.jpg")), floatDct))
            << (layout == Layout::Progressive ? "progressive" : "sequential");
    }
}

// Rows wide enough to span several memory pages, so that the coefficient rows a progressive
// decode has used are handed back while later rows are still being made.
TEST_F(PictureFiles, WideProgressiveJpegsDecodeLikeLibjpeg) {
    for (Layout layout : {Layout::Progressive, Layout::ProgressiveFullChroma, Layout::ManyScans}) {
        const QByteArray jpeg = referenceEncode(noisePattern(4800, 96), JDCT_ISLOW, layout).bytes;
        writeBytes(path("wide.jpg"), jpeg);
        EXPECT_TRUE(samePixels(readBack(path("wide.jpg")), referenceDecodeRgb(jpeg, JDCT_FLOAT))) << int(layout);
    }
}

// libjpeg cannot turn CMYK into RGB; that must surface as its error, not as a wrong picture.
TEST_F(PictureFiles, CmykJpegIsRefusedWithLibjpegsCode) {
    const EncodedRgb cmyk = referenceEncode(testPattern(16, 16), JDCT_ISLOW, Layout::Cmyk);
    ASSERT_TRUE(cmyk.ok);
    writeBytes(path("cmyk.jpg"), cmyk.bytes);
    EXPECT_EQ(messageOf(path("cmyk.jpg")), jpegError(JERR_CONVERSION_NOTIMPL));
}

TEST_F(PictureFiles, LargeJpegDecodesLikeLibjpeg) {
    const QByteArray jpeg = referenceEncode(testPattern(2400, 1500), JDCT_FLOAT).bytes;
    writeBytes(path("large.jpg"), jpeg);
    EXPECT_TRUE(samePixels(readBack(path("large.jpg")), referenceDecodeRgb(jpeg, JDCT_FLOAT)));
}

// A one-component file goes through libjpeg's quantizer: every pixel grey, at most 236 levels,
// each close to the level written.
TEST_F(PictureFiles, GreyJpegKeepsAtMost236Greys) {
    const int width = 256, height = 16;
    std::vector<std::uint8_t> levels(width * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) levels[static_cast<size_t>(y * width + x)] = static_cast<std::uint8_t>(x);
    const QByteArray jpeg = referenceGreyJpeg(levels, width, height);
    ASSERT_EQ(componentCount(jpeg), 1);
    writeBytes(path("g.jpg"), jpeg);
    const QImage grey = readBack(path("g.jpg"));
    ASSERT_EQ(grey.size(), QSize(width, height));
    std::set<int> used;
    long long total = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const QRgb c = grey.pixel(x, y);
            ASSERT_TRUE(qRed(c) == qGreen(c) && qGreen(c) == qBlue(c)) << x << "," << y;
            used.insert(qRed(c));
            total += std::abs(qRed(c) - x);
        }
    EXPECT_LE(used.size(), 236u);
    EXPECT_GT(used.size(), 200u);  // quantized, not collapsed
    EXPECT_LT(static_cast<double>(total) / (width * height), 2.0);
}

// ---- saves that fail ------------------------------------------------------------------------

// A file-size limit makes the write fail part-way, as a full disk would.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit saved_{};
    void (*previousHandler_)(int) = nullptr;
};

TEST_F(PictureFiles, AFailedSaveLeavesTheOldFileAndNoLeftovers) {
    const QImage small = testPattern(8, 8);
    const QImage large = noisePattern(300, 300);
    for (const QString name : {"old.jpg", "old.bmp", "old.png", "old.dat"}) {
        writePicture(small, path(name));
        const QByteArray before = readBytes(path(name));
        ASSERT_LT(before.size(), 20000);
        const QStringList filesBefore = entries();
        bool threw = false;
        {
            FileSizeLimit limit(20000);
            try {
                writePicture(large, path(name));
            } catch (const PictureError& error) {
                threw = true;
                EXPECT_TRUE(std::string(error.what()).starts_with("Cannot write file " + path(name).toStdString()))
                    << error.what();
            }
        }
        EXPECT_TRUE(threw) << name.toStdString();
        EXPECT_EQ(readBytes(path(name)), before) << name.toStdString();
        EXPECT_EQ(entries(), filesBefore) << name.toStdString();
    }
}

TEST_F(PictureFiles, ASuccessfulSaveReplacesTheOldFile) {
    writePicture(testPattern(8, 8), path("r.bmp"));
    const QImage next = noisePattern(9, 9);
    writePicture(next, path("r.bmp"));
    EXPECT_TRUE(samePixels(readBack(path("r.bmp")), next));
    EXPECT_EQ(entries(), QStringList{"r.bmp"});
}

// The replacement is a new file renamed into place; it must not widen who may read the picture.
TEST_F(PictureFiles, ASaveKeepsTheOldFilesPermissions) {
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    for (const QString name : {"private.jpg", "private.bmp", "private.png"}) {
        writePicture(testPattern(8, 8), path(name));
        ASSERT_TRUE(QFile::setPermissions(path(name), ownerOnly));
        writePicture(noisePattern(9, 9), path(name));
        const QFileDevice::Permissions others =
            QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
        const QFileDevice::Permissions now = QFile::permissions(path(name));
        EXPECT_TRUE(now.testFlags(ownerOnly)) << name.toStdString();
        EXPECT_FALSE(now & others) << name.toStdString();
    }
}

TEST_F(PictureFiles, SavingIntoAMissingFolderOrAnEmptyPictureFails) {
    const QString nowhere = path("no/such/folder/a.bmp");
    try {
        writePicture(testPattern(4, 4), nowhere);
        ADD_FAILURE() << "saved into a missing folder";
    } catch (const PictureError& error) {
        EXPECT_TRUE(std::string(error.what()).starts_with("Cannot create file " + nowhere.toStdString()))
            << error.what();
    }
    EXPECT_THROW(writePicture(QImage(), path("empty.jpg")), PictureError);
    EXPECT_TRUE(entries().isEmpty());
}

// ---- saves in folders that allow no new file ------------------------------------------------

ino_t inodeOf(const QString& path) {
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}

// Runs save as a user the folder's permissions hold for: as root (who may write anywhere) in a
// child that first becomes nobody. Returns the error's text, empty when the save went through.
std::string saveAsUnprivileged(const std::function<void()>& save) {
    const auto attempt = [&]() -> std::string {
        try {
            save();
            return {};
        } catch (const PictureError& error) {
            return error.what();
        }
    };
    if (::geteuid() != 0) return attempt();
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        const std::string error = ::setgid(65534) == 0 && ::setuid(65534) == 0 ? attempt() : "cannot become nobody";
        [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], error.data(), error.size());
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    std::string error;
    char buffer[256];
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) error.append(buffer, std::size_t(n));
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? error : "the child died";
}

// Where a temporary file can be made, a save replaces the file by a new one (a new inode);
// where it cannot, an existing writable file is written in place (the same inode), and only a
// file that does not exist yet cannot be saved.
TEST_F(PictureFiles, ASaveWritesInPlaceOnlyWhereTheFolderAllowsNoNewFile) {
    // Qt's permission flags, as hex digits: owner, user, group, others.
    const QFileDevice::Permissions openFolder(0x7755), lockedFolder(0x5555), writableFile(0x6666);
    const QImage old = noisePattern(300, 300);
    const QImage next = testPattern(8, 8);
    ASSERT_TRUE(QFile::setPermissions(dir.path(), openFolder));
    const QString locked = path("locked");
    ASSERT_TRUE(QDir().mkdir(locked));
    for (const QString name : {"a.bmp", "b.jpg", "c.png"}) {
        // The reference: the same picture saved where the folder allows a temporary file.
        const QString free = path(name);
        writePicture(old, free);
        const ino_t freeInode = inodeOf(free);
        writePicture(next, free);
        EXPECT_NE(inodeOf(free), freeInode) << name.toStdString();
        const QByteArray expected = readBytes(free);

        const QString target = QDir(locked).filePath(name);
        writePicture(old, target);
        ASSERT_TRUE(QFile::setPermissions(target, writableFile));
        ASSERT_TRUE(QFile::setPermissions(locked, lockedFolder));
        const ino_t inode = inodeOf(target);
        EXPECT_EQ(saveAsUnprivileged([&] { writePicture(next, target); }), "") << name.toStdString();
        EXPECT_EQ(inodeOf(target), inode) << name.toStdString();
        // The new file is shorter than the old one: nothing of the old may be left at its end.
        EXPECT_TRUE(readBytes(target) == expected) << name.toStdString();
        const QString absent = QDir(locked).filePath("new-" + name);
        EXPECT_TRUE(saveAsUnprivileged([&] {
                        writePicture(next, absent);
                    }).starts_with("Cannot create file " + absent.toStdString()))
            << name.toStdString();
        ASSERT_TRUE(QFile::setPermissions(locked, openFolder));
    }
    EXPECT_EQ(QDir(locked).entryList(QDir::Files | QDir::Hidden), (QStringList{"a.bmp", "b.jpg", "c.png"}));
}

}  // namespace
