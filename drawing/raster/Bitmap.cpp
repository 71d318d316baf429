/*
 * Creates, fills, resizes and converts the picture's pixel buffer. The sized constructors run
 * checkedByteSize before taking memory, so the dimensions and the buffer's length agree from the
 * start. The other methods reach pixels through row(), which checks nothing, so they keep
 * coordinates in range themselves.
 */
#include "Bitmap.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

namespace doodle {

namespace {

std::size_t checkedByteSize(int width, int height) {
    if (width < 0 || height < 0)
        throw std::invalid_argument("Bitmap size " + std::to_string(width) + " x " + std::to_string(height) +
                                    " is negative");
    // Computed in 64 bits because an int would wrap: 30000 x 30000 needs 2,700,000,000 bytes,
    // which is over maxBytes (1,073,741,824) and throws. A zero side gives 0 and is accepted.
    const std::int64_t bytes = std::int64_t{width} * height * Bitmap::bytesPerPixel;
    if (bytes > Bitmap::maxBytes)
        throw std::length_error("Bitmap size " + std::to_string(width) + " x " + std::to_string(height) +
                                " is too large");
    return static_cast<std::size_t>(bytes);
}

}  // namespace

Bitmap::Bitmap(int width, int height, Colour colour)
    : width_(width), height_(height), pixels_(checkedByteSize(width, height)) {
    // The allocator leaves new bytes uninitialised, so the pixels have no defined colour before
    // this call.
    fill(colour);
}

Bitmap::Bitmap(int width, int height, Unfilled)
    : width_(width), height_(height), pixels_(checkedByteSize(width, height)) {}

Colour Bitmap::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        throw std::out_of_range("Pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is outside the bitmap");
    const std::uint8_t* p = row(y) + std::size_t(x) * bytesPerPixel;
    return rgb(p[0], p[1], p[2]);
}

void Bitmap::setPixel(int x, int y, Colour colour) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    std::uint8_t* p = row(y) + std::size_t(x) * bytesPerPixel;
    p[0] = redOf(colour);
    p[1] = greenOf(colour);
    p[2] = blueOf(colour);
}

// One row pixel by pixel, every other row copied from it: a large picture (every opened file
// starts as one) fills at the speed of memory.
void Bitmap::fill(Colour colour) {
    if (pixels_.empty()) return;
    std::uint8_t* first = row(0);
    for (int x = 0; x < width_; ++x) {
        first[x * bytesPerPixel] = redOf(colour);
        first[x * bytesPerPixel + 1] = greenOf(colour);
        first[x * bytesPerPixel + 2] = blueOf(colour);
    }
    for (int y = 1; y < height_; ++y) std::memcpy(row(y), first, std::size_t(width_) * bytesPerPixel);
}

void Bitmap::resize(int width, int height) {
    // Built before anything is changed, so a size that throws leaves this bitmap as it was. Going
    // from 4 x 3 to 2 x 5 keeps 2 pixels of 3 rows and leaves 2 rows white.
    Bitmap resized(width, height, colours::white);
    const int keptWidth = std::min(width, width_);
    const int keptHeight = std::min(height, height_);
    for (int y = 0; y < keptHeight; ++y) std::memcpy(resized.row(y), row(y), std::size_t(keptWidth) * bytesPerPixel);
    *this = std::move(resized);
}

QImage Bitmap::toImage() const {
    QImage image(width_, height_, QImage::Format_RGB888);
    // Copied row by row because QImage pads scan lines to multiples of 4 bytes: 5 pixels take 16
    // bytes there but 15 here.
    for (int y = 0; y < height_; ++y) std::memcpy(image.scanLine(y), row(y), std::size_t(width_) * bytesPerPixel);
    return image;
}

Bitmap Bitmap::fromImage(const QImage& image) {
    if (image.isNull()) return Bitmap();
    // Through an opaque format first, so any alpha is dropped rather than blended.
    const QImage rgb888 = image.convertToFormat(QImage::Format_RGB32).convertToFormat(QImage::Format_RGB888);
    Bitmap bitmap(rgb888.width(), rgb888.height());
    for (int y = 0; y < bitmap.height_; ++y)
        std::memcpy(bitmap.row(y), rgb888.constScanLine(y), std::size_t(bitmap.width_) * bytesPerPixel);
    return bitmap;
}

}  // namespace doodle
