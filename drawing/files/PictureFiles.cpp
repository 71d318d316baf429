#include "PictureFiles.h"

#include "BitmapHeader.h"
#include "JpegCodec.h"
#include "PictureLimits.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>

#include <cstdlib>

namespace doodle {
namespace {

// The extension is the text after the last dot of the file's own name (a dot in a folder name
// does not count); empty when the name has no dot.
QString extensionOf(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf('.');
    return dot < 0 ? QString() : name.mid(dot + 1);
}

enum class FileKind { Jpeg, Bitmap, Png, Unknown };

FileKind kindOf(const QString& path) {
    const QString extension = extensionOf(path).toLower();
    if (extension == "jpg" || extension == "jpeg") return FileKind::Jpeg;
    if (extension == "bmp") return FileKind::Bitmap;
    if (extension == "png") return FileKind::Png;
    return FileKind::Unknown;
}

QByteArray readWholeFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw PictureError(QString("Cannot open file %1").arg(path));
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) throw PictureError(QString("Cannot open file %1").arg(path));
    return data;
}

// The size the header declares is checked before Qt allocates anything for it. The format is
// the extension's alone: a PNG under a .bmp name is a broken bitmap, not a PNG.
QImage readWithQt(const QString& path, FileKind kind) {
    const bool bitmap = kind == FileKind::Bitmap;
    const char* format = bitmap ? "bmp" : "png";
    const char* invalid = bitmap ? "Bitmap image is not valid" : "PNG image is not valid";
    QByteArray data = readWholeFile(path);
    if (bitmap && !bitmapHeaderIsPlausible(data, data.size())) throw PictureError(invalid);
    QImageReader reader;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    reader.setDevice(&buffer);
    reader.setFormat(format);
    reader.setAutoDetectImageFormat(false);
    reader.setAutoTransform(false);
    // Qt reports a top-down bitmap with a negative height, and an unreadable header as -1 x -1
    // (the read below then fails on its own).
    const QSize declared = reader.size();
    const bool known = declared != QSize(-1, -1);
    if (known && !isAcceptablePictureSize(std::abs(declared.width()), std::abs(declared.height())))
        throw PictureError(invalid);
    reader.setAllocationLimit(static_cast<int>(kMaxPicturePixels * 4 / (1024 * 1024)));
    QImage image;
    if (!reader.read(&image) || image.isNull()) throw PictureError(invalid);
    return image;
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
bool writeContents(const QImage& picture, FileKind kind, QIODevice& out) {
    switch (kind) {
        case FileKind::Jpeg:
            encodeJpeg(picture, out);
            return true;
        case FileKind::Png:
            return writePng(picture, out);
        case FileKind::Bitmap:
        case FileKind::Unknown:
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

bool isJpegFileName(const QString& path) { return kindOf(path) == FileKind::Jpeg; }

QImage readPicture(const QString& path) {
    const FileKind kind = kindOf(path);
    if (kind == FileKind::Unknown)
        throw PictureError(QString("Unknown picture file extension (.%1)").arg(extensionOf(path)));
    if (kind == FileKind::Jpeg) return decodeJpeg(readWholeFile(path));
    return readWithQt(path, kind);
}

void writePicture(const QImage& picture, const QString& path) {
    if (picture.isNull()) throw PictureError("Cannot write an empty picture");
    // QSaveFile writes beside the target and renames over it only on commit; destroying it
    // uncommitted removes the temporary file, so the old file survives any failure.
    QSaveFile file(path);
    // A folder that lets no new file be made still lets its writable files be saved: they are
    // then written in place, which a failure part-way can leave damaged.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        throw PictureError(QString("Cannot create file %1: %2").arg(path, file.errorString()));
    bool written = false;
    try {
        written = writeContents(picture, kindOf(path), file);
    } catch (const DeviceWriteError&) {
        throw cannotWrite(path, file);
    }
    if (!written || !file.commit()) throw cannotWrite(path, file);
}

}  // namespace doodle
