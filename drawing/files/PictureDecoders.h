// The three picture decoders behind decodePicture. Each reads its header first, checks the
// declared size against maxPixels and the file's length against what that picture can need,
// and only then allocates the 24-bit picture and decodes straight into its rows.
#pragma once

#include "Bitmap.h"
#include "PictureError.h"
#include "PictureLimits.h"

#include <QIODevice>

#include <cstdint>

namespace doodle {

// The formats read and written; a file's format comes from its name's extension.
enum class PictureFormat { Jpeg, Bitmap, Png };

// Decodes one picture from in (at its start; in.size() its length). Pictures of more than
// maxPixels pixels, and files far longer than their picture can need, are refused from the
// header alone. Throws PictureError.
Bitmap decodePicture(QIODevice& in, PictureFormat format, std::int64_t maxPixels = kMaxPicturePixels);

// in: positioned at the file's start; in.size() is the file's length.
Bitmap decodeJpeg(QIODevice& in, std::int64_t maxPixels);
Bitmap decodeBitmapFile(QIODevice& in, std::int64_t maxPixels);
Bitmap decodePng(QIODevice& in, std::int64_t maxPixels);

// The picture the decoders fill: its pixels are not written first, so its memory is taken from
// the system only as the decoder writes the rows and a file that fails early costs little. Every
// decoder writes every pixel of a picture it returns. Running out of memory is a PictureError.
Bitmap newPicture(std::int64_t width, std::int64_t height);

// The error for a file far longer than its header's picture.
PictureError fileTooLarge(std::int64_t width, std::int64_t height);

}  // namespace doodle
