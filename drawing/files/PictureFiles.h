// Reading and writing picture files: JPEG through libjpeg, PNG through libpng, BMP by our own
// reader; writing BMP and PNG through Qt.
#pragma once

#include "Bitmap.h"
#include "PictureDecoders.h"
#include "PictureError.h"

#include <QImage>
#include <QString>

#include <optional>

namespace doodle {

// True when the extension (from the last dot on) is ".jpg" or ".jpeg", letter case ignored.
bool isJpegFileName(const QString& path);

// The format a file name's extension names: ".jpg" or ".jpeg", ".bmp", ".png", letter case
// ignored; none for any other name.
std::optional<PictureFormat> formatOfName(const QString& path);
// The format a MIME type names (image/jpeg, image/bmp and its older names, image/png); none for
// any other type.
std::optional<PictureFormat> formatOfMimeType(const QString& type);

// Reads the picture at path into a 24-bit bitmap; the format comes from the extension alone,
// never from the content. Only regular files are read (a pipe or a device could block or never
// end). A greyscale JPEG keeps its at most 236 grey levels. Throws PictureError on any failure.
Bitmap readPicture(const QString& path);

// Writes picture to path: JPEG for JPEG names, PNG for ".png", 24-bit BMP for any other name.
// The file is written beside the target under a temporary name and renamed over it only when
// complete, so a failed save leaves the old file untouched. Where the folder allows no new file,
// an existing writable file is written in place instead. Throws PictureError on failure.
void writePicture(const QImage& picture, const QString& path);

}  // namespace doodle
