#include "PictureFiles.h"

#include "FileNames.h"
#include "JpegWriter.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>

#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace doodle {
namespace {

// The extension is the text after the last dot of the file's own name (a dot in a folder name
// does not count); empty when the name has no dot.
QString extensionOf(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf('.');
    return dot < 0 ? QString() : name.mid(dot + 1);
}

// What a path that is not a regular file names, for the message.
QString kindOfNode(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a pipe";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "a special file";
}

PictureError notARegularFile(const QString& path, mode_t mode) {
    return PictureError(QString("Cannot open file %1: %2, not a picture file").arg(path, kindOfNode(mode)));
}

// Opens path for reading only when it is a regular file. Anything else is refused before it is
// opened, since opening a device or a pipe can block or act; O_NONBLOCK and fstat on the opened
// file then guard against a name swapped between the check and the open.
int openRegularFile(const QString& path) {
    const QByteArray name = encodeFileName(path);
    struct stat info {};
    if (::stat(name.constData(), &info) == 0 && !S_ISREG(info.st_mode)) throw notARegularFile(path, info.st_mode);
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) throw PictureError(QString("Cannot open file %1").arg(path));
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const mode_t mode = info.st_mode;
        ::close(fd);
        throw notARegularFile(path, mode);
    }
    return fd;
}

// Qt's PNG writer leaks its row buffer when the device fails mid-way, so it writes into memory
// (which does not fail) and the file receives the finished bytes.
bool writePng(const QImage& picture, QIODevice& out) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!QImageWriter(&buffer, "png").write(picture)) return false;
    return out.write(bytes) == bytes.size();
}

// Every format we write can hold 24-bit colour; the BMP writer picks its depth from the
// picture's, so 32-bit pixels without alpha give 24-bit files.
bool writeContents(const QImage& picture, PictureFormat format, QIODevice& out) {
    switch (format) {
        case PictureFormat::Jpeg: encodeJpeg(picture, out); return true;
        case PictureFormat::Png: return writePng(picture, out);
        case PictureFormat::Bitmap:
            return QImageWriter(&out, "bmp").write(picture.convertToFormat(QImage::Format_RGB32));
    }
    return false;
}

PictureError cannotWrite(const QString& path, const QFileDevice& file) {
    const QString reason = file.errorString();
    return PictureError(reason.isEmpty() ? QString("Cannot write file %1").arg(path)
                                         : QString("Cannot write file %1: %2").arg(path, reason));
}

}  // namespace

std::optional<PictureFormat> formatOfName(const QString& path) {
    const QString extension = extensionOf(path).toLower();
    if (extension == "jpg" || extension == "jpeg") return PictureFormat::Jpeg;
    if (extension == "bmp") return PictureFormat::Bitmap;
    if (extension == "png") return PictureFormat::Png;
    return std::nullopt;
}

std::optional<PictureFormat> formatOfMimeType(const QString& type) {
    const QString lower = type.toLower();
    if (lower == "image/jpeg") return PictureFormat::Jpeg;
    if (lower == "image/bmp" || lower == "image/x-bmp" || lower == "image/x-ms-bmp") return PictureFormat::Bitmap;
    if (lower == "image/png") return PictureFormat::Png;
    return std::nullopt;
}

bool isJpegFileName(const QString& path) { return formatOfName(path) == PictureFormat::Jpeg; }

Bitmap readPicture(const QString& path) {
    const std::optional<PictureFormat> format = formatOfName(path);
    if (!format) throw PictureError(QString("Unknown picture file extension (.%1)").arg(extensionOf(path)));
    QFile file;
    const int fd = openRegularFile(path);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw PictureError(QString("Cannot open file %1").arg(path));
    }
    return decodePicture(file, *format);
}

void writePicture(const QImage& picture, const QString& path) {
    if (picture.isNull()) throw PictureError("Cannot write an empty picture");
    // Qt's files would write such a name with replacement characters: another file than meant.
    if (!isPlainFileName(path))
        throw PictureError(QString("Cannot create file %1: the name is not valid text on this system").arg(path));
    // QSaveFile writes beside the target and renames over it only on commit; destroying it
    // uncommitted removes the temporary file, so the old file survives any failure.
    QSaveFile file(path);
    // A folder that lets no new file be made still lets its writable files be saved: they are
    // then written in place, which a failure part-way can leave damaged.
    file.setDirectWriteFallback(true);
    // Unbuffered: a failed write (a full disk) then fails the save with the system's reason. A
    // buffered one is flushed only inside commit, whose failure goes unnoticed there, so the
    // truncated file would replace the old one and the save would seem to succeed.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw PictureError(QString("Cannot create file %1: %2").arg(path, file.errorString()));
    bool written = false;
    try {
        // Any name that is not JPEG or PNG gets a bitmap file.
        written = writeContents(picture, formatOfName(path).value_or(PictureFormat::Bitmap), file);
    } catch (const DeviceWriteError&) {
        throw cannotWrite(path, file);
    }
    if (!written || !file.commit()) throw cannotWrite(path, file);
}

}  // namespace doodle
