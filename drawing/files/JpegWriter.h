// JPEG encoding through libjpeg with the program's fixed settings (decoding: PictureDecoders.h).
#pragma once

#include <QImage>
#include <QIODevice>

#include "PictureError.h"

namespace doodle {

// The output device refused bytes part-way; the caller knows which file that was.
class DeviceWriteError : public PictureError {
public:
    using PictureError::PictureError;
};

// Encodes picture as a 24-bit colour JPEG into out: libjpeg's defaults, quality 90 with baseline
// tables, floating-point DCT, sequential. Throws PictureError when encoding or writing fails.
void encodeJpeg(const QImage& picture, QIODevice& out);

}  // namespace doodle
