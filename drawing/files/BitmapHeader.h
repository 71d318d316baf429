// A look at a BMP file's headers before Qt decodes it, so that declared sizes the file cannot
// hold are refused without allocating the picture.
#pragma once

#include <QByteArray>

#include <cstdint>

namespace doodle {

// True when the headers are complete, the declared size is acceptable and, for uncompressed
// data, the file is long enough to hold every row. head is the start of the file (at least the
// headers); fileSize its full length. Anything subtler is left to the decoder.
bool bitmapHeaderIsPlausible(const QByteArray& head, std::int64_t fileSize);

}  // namespace doodle
