#include "JpegCodec.h"

#include "PictureLimits.h"

#include <csetjmp>
#include <cstdlib>
#include <memory>
#include <vector>

#include <sys/mman.h>

#include <jpeglib.h>
#include <jerror.h>

namespace doodle {
namespace {

// libjpeg reports a fatal error by calling error_exit, which must not return. We jump back to
// the guard that started the step; the frames skipped are libjpeg's and our plain callbacks,
// none of which owns anything with a destructor.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

// Warnings that mean pixels were lost or invented: a truncated or corrupt file would otherwise
// decode "successfully" with grey or garbage rows. Warnings about odd but harmless headers
// (unusual scan parameters, extra bytes between markers) still let the picture through.
bool losesData(int code) {
    switch (code) {
        case JWRN_JPEG_EOF:
        case JWRN_HIT_MARKER:
        case JWRN_HUFF_BAD_CODE:
        case JWRN_ARITH_BAD_CODE:
        case JWRN_MUST_RESYNC:
            return true;
        default:
            return false;
    }
}

extern "C" void leaveOnError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

extern "C" void filterMessage(j_common_ptr info, int level) {
    if (level < 0 && losesData(info->err->msg_code)) leaveOnError(info);
    // Other warnings and trace messages are not the user's concern; libjpeg would print them.
}

extern "C" void discardOutput(j_common_ptr) {}

void install(ErrorManager& errors) {
    jpeg_std_error(&errors.base);
    errors.base.error_exit = leaveOnError;
    errors.base.emit_message = filterMessage;
    errors.base.output_message = discardOutput;
}

PictureError jpegError(int code) {
    return PictureError(QString("JPEG error #%1").arg(code));
}

// Runs one libjpeg step under the error guard; false when libjpeg gave up. setjmp keeps this
// function out of line, and step must hold nothing that needs destroying.
template <class Step>
bool guarded(ErrorManager& errors, Step&& step) {
    if (setjmp(errors.jump)) return false;
    step();
    return true;
}

// Frees libjpeg's state however the decode ends.
struct DecompressHolder {
    jpeg_decompress_struct info{};
    ~DecompressHolder() { jpeg_destroy_decompress(&info); }
};

struct CompressHolder {
    jpeg_compress_struct info{};
    ~CompressHolder() { jpeg_destroy_compress(&info); }
};

// A decoded picture is written once from top to bottom; on a fresh multi-megabyte block the
// page faults of that first touch cost as much as a fifth of the decode. Huge pages, where the
// system grants them, take that away. Small pictures use QImage's own memory.
constexpr size_t kHugePage = size_t{2} << 20;

void releaseBlock(void* block) { std::free(block); }

QImage allocatePicture(int width, int height, QImage::Format format) {
    const int depth = format == QImage::Format_Indexed8 ? 8 : 24;
    const qsizetype bytesPerLine = (qsizetype{width} * depth + 31) / 32 * 4;
    const size_t bytes = static_cast<size_t>(bytesPerLine) * static_cast<size_t>(height);
    if (bytes < 4 * kHugePage) return QImage(width, height, format);
    const size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void* block = std::aligned_alloc(kHugePage, rounded);
    if (block == nullptr) return QImage();
    madvise(block, rounded, MADV_HUGEPAGE);  // advice only: failure leaves ordinary pages
    return QImage(static_cast<uchar*>(block), width, height, bytesPerLine, format, releaseBlock, block);
}

std::vector<JSAMPROW> rowPointers(QImage& image) {
    std::vector<JSAMPROW> rows(static_cast<size_t>(image.height()));
    for (int y = 0; y < image.height(); ++y) rows[static_cast<size_t>(y)] = image.scanLine(y);
    return rows;
}

// The compressor only reads its rows, though its interface is not const. Taking them through
// constScanLine keeps a picture shared with the caller from being copied whole on every save.
std::vector<JSAMPROW> inputRows(const QImage& image) {
    std::vector<JSAMPROW> rows(static_cast<size_t>(image.height()));
    for (int y = 0; y < image.height(); ++y)
        rows[static_cast<size_t>(y)] = const_cast<JSAMPROW>(image.constScanLine(y));
    return rows;
}

bool readHeader(ErrorManager& errors, jpeg_decompress_struct& info, const QByteArray& data) {
    return guarded(errors, [&] {
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(data.constData()),
                     static_cast<unsigned long>(data.size()));
        jpeg_read_header(&info, TRUE);
    });
}

// Greyscale pictures become 8-bit palette images; libjpeg's one-pass quantizer picks the levels.
void chooseOutput(jpeg_decompress_struct& info) {
    info.scale_num = 1;
    info.scale_denom = 1;
    info.dct_method = JDCT_FLOAT;
    info.do_fancy_upsampling = TRUE;
    if (info.jpeg_color_space == JCS_GRAYSCALE) {
        info.out_color_space = JCS_GRAYSCALE;
        info.quantize_colors = TRUE;
        info.desired_number_of_colors = 236;
    } else {
        info.out_color_space = JCS_RGB;
        info.quantize_colors = FALSE;
    }
}

bool readRows(ErrorManager& errors, jpeg_decompress_struct& info, JSAMPROW* rows) {
    return guarded(errors, [&] {
        while (info.output_scanline < info.output_height)
            jpeg_read_scanlines(&info, rows + info.output_scanline,
                                info.output_height - info.output_scanline);
        jpeg_finish_decompress(&info);
    });
}

void copyGreyPalette(const jpeg_decompress_struct& info, QImage& image) {
    QList<QRgb> colours;
    for (int i = 0; i < info.actual_number_of_colors; ++i) {
        const int level = info.colormap[0][i];
        colours.append(qRgb(level, level, level));
    }
    image.setColorTable(colours);
}

// Writes libjpeg's output into a Qt device through a fixed buffer.
struct DeviceDestination {
    jpeg_destination_mgr base;
    QIODevice* device;
    bool writeFailed;
    JOCTET buffer[1 << 16];
};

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
    if (!flushBuffer(*dest, sizeof dest->buffer)) failWrite(info);
    startDestination(info);
    return TRUE;
}

extern "C" void finishDestination(j_compress_ptr info) {
    auto* dest = reinterpret_cast<DeviceDestination*>(info->dest);
    if (!flushBuffer(*dest, sizeof dest->buffer - dest->base.free_in_buffer)) failWrite(info);
}

void chooseCompression(jpeg_compress_struct& info, int width, int height) {
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    info.dct_method = JDCT_FLOAT;
}

bool writeRows(ErrorManager& errors, jpeg_compress_struct& info, DeviceDestination& dest,
               int width, int height, JSAMPROW* rows) {
    return guarded(errors, [&] {
        jpeg_create_compress(&info);
        info.dest = &dest.base;
        chooseCompression(info, width, height);
        jpeg_start_compress(&info, TRUE);
        while (info.next_scanline < info.image_height)
            jpeg_write_scanlines(&info, rows + info.next_scanline, info.image_height - info.next_scanline);
        jpeg_finish_compress(&info);
    });
}

}  // namespace

QImage decodeJpeg(const QByteArray& data) {
    ErrorManager errors;
    install(errors);
    DecompressHolder holder;
    jpeg_decompress_struct& info = holder.info;
    info.err = &errors.base;
    if (!readHeader(errors, info, data)) throw jpegError(errors.base.msg_code);
    if (!isAcceptablePictureSize(info.image_width, info.image_height)) throw jpegError(JERR_IMAGE_TOO_BIG);
    chooseOutput(info);
    if (!guarded(errors, [&] { jpeg_start_decompress(&info); })) throw jpegError(errors.base.msg_code);

    const bool grey = info.out_color_components == 1;
    QImage image = allocatePicture(static_cast<int>(info.output_width), static_cast<int>(info.output_height),
                                   grey ? QImage::Format_Indexed8 : QImage::Format_RGB888);
    if (image.isNull()) throw jpegError(JERR_OUT_OF_MEMORY);
    // The quantizer's colour map lives in libjpeg's image pool, which finishing the decode frees.
    if (grey) copyGreyPalette(info, image);
    std::vector<JSAMPROW> rows = rowPointers(image);
    if (!readRows(errors, info, rows.data())) throw jpegError(errors.base.msg_code);
    return image;
}

void encodeJpeg(const QImage& picture, QIODevice& out) {
    if (picture.isNull()) throw PictureError("Cannot write an empty picture");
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
    if (!writeRows(errors, holder.info, *dest, rgb.width(), rgb.height(), rows.data())) {
        if (dest->writeFailed) throw DeviceWriteError(out.errorString());
        throw jpegError(errors.base.msg_code);
    }
}

}  // namespace doodle
