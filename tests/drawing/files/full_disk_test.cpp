// Saving onto a full disk: every format fails with the system's reason, the old file stays as
// it was and nothing is left beside it. The disk is a small memory file system mounted in a
// child process's own mount namespace, so nothing outside the child ever sees it.
#include <gtest/gtest.h>

#include "PictureFiles.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cstring>
#include <string>
#include <vector>

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kCannotMount = 77;

QImage noisyPicture(int side) {
    QImage image(side, side, QImage::Format_RGB888);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) image.setPixel(x, y, qRgb((x * 7) ^ y, y * 3, (x * y) & 255));
    return image;
}

QString saveMessage(const QImage& picture, const QString& path) {
    try {
        doodle::writePicture(picture, path);
    } catch (const doodle::PictureError& e) {
        return QString::fromStdString(e.what());
    }
    return "<saved>";
}

// Fills the file system that holds folder to its last byte.
void fillUp(const QString& folder) {
    QFile filler(folder + "/filler");
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return;
    const QByteArray block(4096, 'x');
    while (filler.write(block) == block.size()) {}
    for (int i = 0; i < 512 && filler.write(block.left(64)) > 0; ++i) {}
}

// In the child: what went wrong, one line per failure; empty when every case held.
std::string checkSavesOnFullDisk(const QString& folder) {
    const char* names[] = {"picture.jpg", "picture.bmp", "picture.png"};
    std::vector<QByteArray> old;
    for (const char* name : names) {
        doodle::writePicture(noisyPicture(8), folder + "/old-" + name);
        QFile file(folder + "/old-" + name);
        file.open(QIODevice::ReadOnly);
        old.push_back(file.readAll());
    }
    fillUp(folder);
    const QStringList before = QDir(folder).entryList(QDir::Files);
    const QImage large = noisyPicture(100);
    std::string failures;
    for (size_t i = 0; i < std::size(names); ++i)
        for (const QString& path : {folder + "/old-" + names[i], folder + "/new-" + names[i]}) {
            const QString message = saveMessage(large, path);
            if (message != "Cannot write file " + path + ": No space left on device")
                failures += path.toStdString() + ": " + message.toStdString() + "\n";
            QFile file(folder + "/old-" + names[i]);
            file.open(QIODevice::ReadOnly);
            if (file.readAll() != old[i]) failures += "old-" + std::string(names[i]) + " changed\n";
            if (QDir(folder).entryList(QDir::Files) != before)
                failures += "left: " + QDir(folder).entryList(QDir::Files).join(' ').toStdString() + "\n";
        }
    return failures;
}

TEST(FullDisk, EverySaveFailsWithTheSystemsReasonAndLeavesTheOldFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipeFds[0]);
        const QByteArray mountPoint = QFile::encodeName(dir.path());
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", mountPoint.constData(), "tmpfs", 0, "size=64k") != 0)
            _exit(kCannotMount);
        const std::string failures = checkSavesOnFullDisk(dir.path());
        const ssize_t written = write(pipeFds[1], failures.data(), failures.size());
        _exit(written == static_cast<ssize_t>(failures.size()) ? 0 : 1);
    }
    close(pipeFds[1]);
    std::string failures;
    char buffer[512];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) failures.append(buffer, static_cast<size_t>(n));
    close(pipeFds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == kCannotMount) GTEST_SKIP() << "no small file system can be mounted here";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(failures, "");
}

}  // namespace
