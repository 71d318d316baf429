// JPEG decoding and encoding through libjpeg with the program's fixed settings.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QIODevice>

#include "PictureFiles.h"

namespace doodle {

// The output device refused bytes part-way; the caller knows which file that was.
class DeviceWriteError : public PictureError {
public:
    using PictureError::PictureError;
};

// Decodes a whole JPEG file held in memory: full size, floating-point inverse DCT, fancy
// upsampling. Colour gives Format_RGB888; greyscale gives Format_Indexed8 with at most 236 grey
// levels. Throws PictureError("JPEG error #<libjpeg message code>") on any fault in the data,
// truncated or corrupt entropy data included, and on declared sizes beyond the picture limits.
QImage decodeJpeg(const QByteArray& data);

// Encodes picture as a 24-bit colour JPEG into out: libjpeg's defaults, quality 90 with baseline
// tables, floating-point DCT, sequential. Throws PictureError when encoding or writing fails.
void encodeJpeg(const QImage& picture, QIODevice& out);

}  // namespace doodle
