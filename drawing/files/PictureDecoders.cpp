/*
 * Routes an open device to the decoder for its format, and gives the decoders a common way to
 * allocate their picture and to word the refusal of an oversized file.
 */
#include "PictureDecoders.h"

#include <new>

namespace doodle {

Bitmap decodePicture(QIODevice& in, PictureFormat format, std::int64_t maxPixels) {
    switch (format) {
        case PictureFormat::Jpeg: return decodeJpeg(in, maxPixels);
        case PictureFormat::Bitmap: return decodeBitmapFile(in, maxPixels);
        case PictureFormat::Png: return decodePng(in, maxPixels);
    }
    // Reached only by a value outside the enumerators, as each case returns.
    throw PictureError("Unknown picture format");
}

Bitmap newPicture(std::int64_t width, std::int64_t height) {
    try {
        // The sizes are narrowed to int here, so callers check them against the limits first.
        return Bitmap(static_cast<int>(width), static_cast<int>(height), Bitmap::Unfilled{});
    } catch (const std::bad_alloc&) {
        throw PictureError(QString("Not enough memory for a %1 x %2 picture").arg(width).arg(height));
    }
}

PictureError fileTooLarge(std::int64_t width, std::int64_t height) {
    return PictureError(QString("The file is far larger than its %1 x %2 picture can need").arg(width).arg(height));
}

}  // namespace doodle
