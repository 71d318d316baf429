// Reading and writing picture files: JPEG through libjpeg, BMP and PNG through Qt's image I/O.
#pragma once

#include <QImage>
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

// Reads the picture at path; the format comes from the extension alone, never from the content.
// A colour JPEG gives Format_RGB888, a greyscale JPEG Format_Indexed8 (at most 236 colours),
// BMP and PNG whatever Qt reads. Throws PictureError on any failure.
QImage readPicture(const QString& path);

// Writes picture to path: JPEG for JPEG names, PNG for ".png", 24-bit BMP for any other name.
// The file is written beside the target under a temporary name and renamed over it only when
// complete, so a failed save leaves the old file untouched. Where the folder allows no new file,
// an existing writable file is written in place instead. Throws PictureError on failure.
void writePicture(const QImage& picture, const QString& path);

}  // namespace doodle
