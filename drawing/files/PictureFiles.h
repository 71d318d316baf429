// Reading and writing picture files: JPEG through libjpeg, PNG through libpng, BMP by our own
// reader; writing BMP and PNG through Qt.
#pragma once

#include "Bitmap.h"
#include "PictureLimits.h"

#include <QImage>
#include <QIODevice>
#include <QString>

#include <stdexcept>
#include <string>

namespace doodle {

// A picture file could not be read or written; what() is the text for the error box.
class PictureError : public std::runtime_error {
public:
    explicit PictureError(const std::string& message) : std::runtime_error(message) {}
    explicit PictureError(const QString& message) : std::runtime_error(message.toStdString()) {}
    explicit PictureError(const char* message) : std::runtime_error(message) {}
};

// True when the extension (from the last dot on) is ".jpg" or ".jpeg", letter case ignored.
bool isJpegFileName(const QString& path);

enum class PictureFormat { Jpeg, Bitmap, Png };

// Reads the picture at path into a 24-bit bitmap; the format comes from the extension alone,
// never from the content. Only regular files are read (a pipe or a device could block or never
// end). A greyscale JPEG keeps its at most 236 grey levels. Throws PictureError on any failure.
Bitmap readPicture(const QString& path);

// Decodes one picture from in (at its start; in.size() its length). Pictures of more than
// maxPixels pixels, and files far longer than their picture can need, are refused from the
// header alone. Throws PictureError.
Bitmap decodePicture(QIODevice& in, PictureFormat format, std::int64_t maxPixels = kMaxPicturePixels);

// Writes picture to path: JPEG for JPEG names, PNG for ".png", 24-bit BMP for any other name.
// The file is written beside the target under a temporary name and renamed over it only when
// complete, so a failed save leaves the old file untouched. Where the folder allows no new file,
// an existing writable file is written in place instead. Throws PictureError on failure.
void writePicture(const QImage& picture, const QString& path);

}  // namespace doodle
