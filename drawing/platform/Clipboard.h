// The system clipboard as the window uses it: a bitmap goes on it, a picture comes off it.
// Other programs see what we put there and we see what they put there (QClipboard, which on
// X11 and Wayland is the desktop's shared clipboard).
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <stdexcept>

class QMimeData;

namespace doodle {

// The clipboard could not be read or written; what() is "Cannot open clipboard".
class ClipboardError : public std::runtime_error {
public:
    ClipboardError() : std::runtime_error("Cannot open clipboard") {}
};

// What the clipboard holds that can be pasted: an image in any format Qt's image readers
// decode, or else one local picture file (a file manager's copy), which the caller reads
// through the picture readers, or else the bytes of the first image format offered, which no
// reader here could decode (too large or damaged), with that format's MIME type: the caller's
// picture readers then tell why. All empty: nothing to paste.
struct ClipboardPicture {
    QImage image;
    QString file;
    QByteArray undecoded;
    QString undecodedFormat;
    bool isEmpty() const { return image.isNull() && file.isEmpty() && undecoded.isEmpty(); }
};

namespace clipboard {

// True when the clipboard holds a picture. Looks only at the formats offered, so it is cheap
// enough to run on every change.
bool hasBitmap();
bool hasBitmap(const QMimeData* data);

// Takes the picture off the clipboard; throws ClipboardError when it holds none to take.
ClipboardPicture getBitmap();
ClipboardPicture getBitmap(const QMimeData* data);

// Replaces the clipboard's whole contents with picture, offered in every image format Qt
// writes (image/png and image/bmp among them); throws ClipboardError when it did not take.
void setBitmap(const QImage& picture);

}  // namespace clipboard
}  // namespace doodle
