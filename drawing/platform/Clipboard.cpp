#include "Clipboard.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QMimeData>
#include <QUrl>

namespace doodle::clipboard {

namespace {

const QStringList& pictureFileSuffixes() {
    static const QStringList suffixes{"bmp", "png", "jpg", "jpeg"};
    return suffixes;
}

// The image formats offered that Qt can decode, in the clipboard's order.
QStringList imageFormats(const QMimeData& data) {
    QStringList formats;
    const QList<QByteArray> readable = QImageReader::supportedMimeTypes();
    for (const QString& format : data.formats())
        if (readable.contains(format.toLatin1())) formats << format;
    return formats;
}

// The one local picture file a uri-list names, or empty.
QString pictureFile(const QMimeData& data) {
    if (!data.hasUrls()) return {};
    const QList<QUrl> urls = data.urls();
    if (urls.size() != 1 || !urls.front().isLocalFile()) return {};
    const QString path = urls.front().toLocalFile();
    return pictureFileSuffixes().contains(QFileInfo(path).suffix().toLower()) ? path : QString();
}

const QMimeData* current() {
    QClipboard* board = QGuiApplication::clipboard();
    return board ? board->mimeData(QClipboard::Clipboard) : nullptr;
}

}  // namespace

bool hasBitmap(const QMimeData* data) {
    if (!data) return false;
    return data->hasImage() || !imageFormats(*data).isEmpty() || !pictureFile(*data).isEmpty();
}

bool hasBitmap() { return hasBitmap(current()); }

ClipboardPicture getBitmap(const QMimeData* data) {
    if (!data) throw ClipboardError();
    ClipboardPicture picture;
    if (data->hasImage()) picture.image = qvariant_cast<QImage>(data->imageData());
    // Formats Qt does not turn into an image by itself are decoded here, one after another.
    const QStringList formats = imageFormats(*data);
    for (const QString& format : formats) {
        if (!picture.image.isNull()) break;
        picture.image = QImage::fromData(data->data(format));
    }
    if (picture.image.isNull()) picture.file = pictureFile(*data);
    if (picture.image.isNull() && picture.file.isEmpty() && !formats.isEmpty()) {
        picture.undecodedFormat = formats.front();
        picture.undecoded = data->data(formats.front());
    }
    if (picture.isEmpty()) throw ClipboardError();
    return picture;
}

ClipboardPicture getBitmap() { return getBitmap(current()); }

void setBitmap(const QImage& picture) {
    QClipboard* board = QGuiApplication::clipboard();
    if (!board || picture.isNull()) throw ClipboardError();
    auto* data = new QMimeData;
    data->setImageData(picture);
    board->setMimeData(data, QClipboard::Clipboard);
    // When the display server refused us the clipboard, it still serves another owner's data.
    if (board->mimeData(QClipboard::Clipboard) != data) throw ClipboardError();
}

}  // namespace doodle::clipboard
