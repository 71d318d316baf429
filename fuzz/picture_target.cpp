// One picture reader on the fuzzer's bytes: a picture or PictureError, nothing else. The size
// limit is smaller than the program's so that every input decodes quickly.
#include "PictureFiles.h"

#include <QBuffer>
#include <QByteArray>

#include <cstdint>
#include <cstring>

#ifndef FUZZ_PICTURE_FORMAT
#error "FUZZ_PICTURE_FORMAT names the reader this target drives"
#endif

namespace {

constexpr std::int64_t kFuzzMaxPixels = std::int64_t{1} << 16;

doodle::PictureFormat format() {
    if (std::strcmp(FUZZ_PICTURE_FORMAT, "bmp") == 0) return doodle::PictureFormat::Bitmap;
    if (std::strcmp(FUZZ_PICTURE_FORMAT, "png") == 0) return doodle::PictureFormat::Png;
    return doodle::PictureFormat::Jpeg;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    try {
        const doodle::Bitmap picture = doodle::decodePicture(buffer, format(), kFuzzMaxPixels);
        if (picture.isEmpty() || picture.width() * std::int64_t{picture.height()} > kFuzzMaxPixels) __builtin_trap();
    } catch (const doodle::PictureError&) {}
    return 0;
}
