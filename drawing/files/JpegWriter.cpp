// Encoding the picture as JPEG through libjpeg with the program's fixed settings.
#include "JpegWriter.h"

#include "JpegErrors.h"

#include <cstdlib>
#include <memory>
#include <vector>

namespace doodle {
namespace {

using namespace jpeg;

// The zeroed struct lets the destructor run even if jpeg_create_compress never did:
// jpeg_destroy_compress does nothing while the memory manager pointer is null.
struct CompressHolder {
    jpeg_compress_struct info{};
    ~CompressHolder() { jpeg_destroy_compress(&info); }
};

// The compressor only reads its rows, though its interface is not const. Taking them through
// constScanLine keeps a picture shared with the caller from being copied whole on every save.
std::vector<JSAMPROW> inputRows(const QImage& image) {
    std::vector<JSAMPROW> rows(static_cast<size_t>(image.height()));
    for (int y = 0; y < image.height(); ++y)
        rows[static_cast<size_t>(y)] = const_cast<JSAMPROW>(image.constScanLine(y));
    return rows;
}

// Writes libjpeg's output into a Qt device through a fixed buffer.
struct DeviceDestination {
    // Must stay the first member: libjpeg hands back only info->dest, and the callbacks cast that
    // pointer to the whole struct.
    jpeg_destination_mgr base;
    QIODevice* device;
    // Tells encodeJpeg that the device failed, not libjpeg, since both leave through the same
    // jump.
    bool writeFailed;
    JOCTET buffer[1 << 16];
};

// A short write counts as failure; the rest is not retried.
bool flushBuffer(DeviceDestination& dest, size_t count) {
    const auto bytes = static_cast<qint64>(count);
    return dest.device->write(reinterpret_cast<const char*>(dest.buffer), bytes) == bytes;
}

extern "C" void startDestination(j_compress_ptr info) {
    auto* dest = reinterpret_cast<DeviceDestination*>(info->dest);
    dest->base.next_output_byte = dest->buffer;
    dest->base.free_in_buffer = sizeof dest->buffer;
}

[[noreturn]] void failWrite(j_compress_ptr info) {
    reinterpret_cast<DeviceDestination*>(info->dest)->writeFailed = true;
    info->err->msg_code = JERR_FILE_WRITE;
    leaveOnError(reinterpret_cast<j_common_ptr>(info));
    std::abort();  // leaveOnError does not return
}

extern "C" boolean emptyDestination(j_compress_ptr info) {
    auto* dest = reinterpret_cast<DeviceDestination*>(info->dest);
    // libjpeg calls this when the buffer is full and expects all of it to be written, whatever
    // free_in_buffer says at that moment.
    if (!flushBuffer(*dest, sizeof dest->buffer)) failWrite(info);
    startDestination(info);
    return TRUE;
}

extern "C" void finishDestination(j_compress_ptr info) {
    auto* dest = reinterpret_cast<DeviceDestination*>(info->dest);
    // Only the filled part goes out: with 65000 of the 65536 bytes still free, 536 are written.
    if (!flushBuffer(*dest, sizeof dest->buffer - dest->base.free_in_buffer)) failWrite(info);
}

void chooseCompression(jpeg_compress_struct& info, int width, int height) {
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so that is set first; they also reset quality and DCT
    // method, so those follow.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    info.dct_method = JDCT_FLOAT;
}

bool writeRows(ErrorManager& errors, jpeg_compress_struct& info, DeviceDestination& dest, int width, int height,
               JSAMPROW* rows) {
    return guarded(errors, [&] {
        jpeg_create_compress(&info);
        // jpeg_create_compress clears the struct but keeps err, so dest can only be attached after
        // it.
        info.dest = &dest.base;
        chooseCompression(info, width, height);
        jpeg_start_compress(&info, TRUE);
        // A call may take fewer rows than offered; next_scanline tells where to resume.
        while (info.next_scanline < info.image_height)
            jpeg_write_scanlines(&info, rows + info.next_scanline, info.image_height - info.next_scanline);
        jpeg_finish_compress(&info);
    });
}

}  // namespace

void encodeJpeg(const QImage& picture, QIODevice& out) {
    if (picture.isNull()) throw PictureError("Cannot write an empty picture");
    // rows points into this image's pixels, so rgb has to live until writeRows returns.
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    if (rgb.isNull()) throw jpegError(JERR_OUT_OF_MEMORY);
    std::vector<JSAMPROW> rows = inputRows(rgb);

    ErrorManager errors;
    install(errors);
    CompressHolder holder;
    holder.info.err = &errors.base;
    auto dest = std::make_unique<DeviceDestination>();
    dest->base.init_destination = startDestination;
    dest->base.empty_output_buffer = emptyDestination;
    dest->base.term_destination = finishDestination;
    dest->device = &out;
    dest->writeFailed = false;
    // Both outcomes arrive here as false, so the device's own failure is tested first. Bytes
    // flushed before the failure remain in out.
    if (!writeRows(errors, holder.info, *dest, rgb.width(), rgb.height(), rows.data())) {
        if (dest->writeFailed) throw DeviceWriteError(out.errorString());
        throw failure(errors);
    }
}

}  // namespace doodle
