/*
 * Turns two side lengths, given as numbers or as typed text, into a size within the limits, or
 * throws std::invalid_argument. Typed sides are parsed one by one and then pass through the same
 * check as numbers.
 */
#include "PictureSize.h"

#include "PictureLimits.h"

#include <stdexcept>

namespace doodle {
namespace {

[[noreturn]] void refuse(const QString& message) { throw std::invalid_argument(message.toStdString()); }

int sideFromText(const QString& text, const char* name) {
    bool ok = false;
    const qlonglong value = text.trimmed().toLongLong(&ok);
    // Text too large for 64 bits clears ok as well, and the range test comes before the narrowing
    // to int.
    if (!ok || value < 1 || value > MAX_PICTURE_SIDE)
        refuse(
            QString("The %1 '%2' is not a whole number of pixels from 1 to %3").arg(name, text).arg(MAX_PICTURE_SIDE));
    return static_cast<int>(value);
}

}  // namespace

PictureSize checkedPictureSize(std::int64_t width, std::int64_t height) {
    if (width < 1 || height < 1 || width > MAX_PICTURE_SIDE || height > MAX_PICTURE_SIDE)
        refuse(QString("A picture of %1 x %2 pixels is not possible: each side must be from 1 to %3 pixels")
                   .arg(width)
                   .arg(height)
                   .arg(MAX_PICTURE_SIDE));
    // The sides are tested first, so the values that arrive here are from 1 to 32768 and fit an
    // int.
    if (!isAcceptablePictureSize(width, height))
        refuse(QString("A picture of %1 x %2 pixels is too large: a picture may have at most %3 pixels")
                   .arg(width)
                   .arg(height)
                   .arg(kMaxPicturePixels));
    return {static_cast<int>(width), static_cast<int>(height)};
}

PictureSize pictureSizeFromText(const QString& width, const QString& height) {
    return checkedPictureSize(sideFromText(width, "width"), sideFromText(height, "height"));
}

}  // namespace doodle
