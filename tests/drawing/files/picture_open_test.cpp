// Opening files that are no pictures or far more than their header says: pipes, devices,
// folders, sockets, sparse giants and JPEGs of endless scans are refused at once with a message
// naming the trouble, before any large read or allocation.
#include <gtest/gtest.h>

#include "PictureFiles.h"
#include "bitmap_builder.h"
#include "jpeg_reference.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

std::string messageOf(const QString& path) {
    try {
        doodle::readPicture(path);
    } catch (const doodle::PictureError& e) {
        return e.what();
    }
    return "<no error>";
}

QImage pattern(int width, int height) {
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgb(x * 4, y * 5, (x ^ y) & 255));
    return image;
}

// Should a read ever block on the pipe again, this writer turns the hang into a failed check:
// after a few seconds it opens the pipe (releasing a blocked open) and closes it (ending a
// blocked read).
class PipeRescuer {
public:
    explicit PipeRescuer(const QByteArray& path)
        : thread_([this, path] {
              std::unique_lock<std::mutex> lock(mutex_);
              if (done_.wait_for(lock, std::chrono::seconds(5), [this] { return finished_; })) return;
              const int fd = ::open(path.constData(), O_RDWR);
              if (fd >= 0) ::close(fd);
          }) {}
    ~PipeRescuer() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            finished_ = true;
        }
        done_.notify_one();
        thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    std::thread thread_;
};

class PictureOpen : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }
};

TEST_F(PictureOpen, OnlyRegularFilesAreReadAndTheMessageNamesTheFile) {
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("pipe.bmp")).constData(), 0600), 0);
    ASSERT_EQ(::symlink("/dev/zero", QFile::encodeName(path("zero.jpg")).constData()), 0);
    ASSERT_EQ(::symlink("/dev/null", QFile::encodeName(path("null.png")).constData()), 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.bmp"));
    const int socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray socketPath = QFile::encodeName(path("socket.jpg"));
    ASSERT_LT(static_cast<size_t>(socketPath.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, socketPath.constData(), static_cast<size_t>(socketPath.size()));
    ASSERT_EQ(::bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    const struct {
        const char* name;
        const char* kind;
    } cases[] = {{"pipe.bmp", "a pipe"},
                 {"zero.jpg", "a device"},
                 {"null.png", "a device"},
                 {"folder.bmp", "a folder"},
                 {"socket.jpg", "a socket"}};
    for (const auto& c : cases) {
        PipeRescuer rescuer(QFile::encodeName(path("pipe.bmp")));
        EXPECT_EQ(messageOf(path(c.name)),
                  "Cannot open file " + path(c.name).toStdString() + ": " + c.kind + ", not a picture file");
    }
    ::close(socketFd);
}

// A valid small picture at the start of a 1.5 GB sparse file: refused from its header, without
// reading or allocating the rest.
TEST_F(PictureOpen, FilesFarLargerThanTheirPictureAreRefused) {
    BitmapFile bmp;
    bmp.width = 64;
    bmp.height = 48;
    bmp.pixels = QByteArray(64 * 3 * 48, '\x40');
    const QImage small = pattern(64, 48);
    for (const QString name : {"sparse.bmp", "sparse.png", "sparse.jpg"}) {
        if (name.endsWith(".bmp")) {
            QFile file(path(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(bmp.bytes());
        } else {
            doodle::writePicture(small, path(name));
        }
        ASSERT_EQ(doodle::readPicture(path(name)).width(), 64) << name.toStdString();
        ASSERT_TRUE(QFile::resize(path(name), std::int64_t{3} << 29)) << name.toStdString();
        EXPECT_EQ(messageOf(path(name)), "The file is far larger than its 64 x 48 picture can need")
            << name.toStdString();
    }
}

// One DC scan and a full AC scan per component; the last one repeated. Up to 500 scans is a
// picture (if a slow one), one more is refused while the scans are read.
TEST_F(PictureOpen, JpegScansBeyondTheLimitAreRefused) {
    const EncodedRgb base = referenceEncode(pattern(48, 32), JDCT_ISLOW, Layout::ManyScans);
    ASSERT_TRUE(base.ok);
    const struct {
        int scans;
        bool accepted;
    } cases[] = {{500, true}, {501, false}, {20000, false}};
    for (const auto& c : cases) {
        const QByteArray jpeg = withLastScanRepeated(base.bytes, c.scans - 4);
        QFile file(path("scans.jpg"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(jpeg);
        file.close();
        if (c.accepted)
            EXPECT_EQ(doodle::readPicture(path("scans.jpg")).toImage(), referenceDecodeRgb(jpeg, JDCT_FLOAT))
                << c.scans;
        else EXPECT_EQ(messageOf(path("scans.jpg")), "JPEG error: more than 500 scans") << c.scans;
    }
}

// Repeating a refinement scan refines bits that were already refined: libjpeg warns about the
// progression and the picture would be wrong, so the warning is an error.
TEST_F(PictureOpen, AnInconsistentProgressionIsAnError) {
    const EncodedRgb progressive = referenceEncode(pattern(48, 32), JDCT_ISLOW, Layout::Progressive);
    ASSERT_TRUE(progressive.ok);
    QFile file(path("bogus.jpg"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(withLastScanRepeated(progressive.bytes, 1));
    file.close();
    EXPECT_EQ(messageOf(path("bogus.jpg")), "JPEG error #" + std::to_string(JWRN_BOGUS_PROGRESSION));
}

}  // namespace
