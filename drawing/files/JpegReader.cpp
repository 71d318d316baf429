// Decoding JPEG files into the picture through libjpeg: the file read through a fixed buffer,
// the scans bounded, the coefficients' pages released as the rows come out.
#include "JpegErrors.h"
#include "PictureDecoders.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>


namespace doodle {
namespace {

using namespace jpeg;

// Frees libjpeg's state however the decode ends.
struct DecompressHolder {
    jpeg_decompress_struct info{};
    ~DecompressHolder() { jpeg_destroy_decompress(&info); }
};

// libjpeg-turbo's own tools stop at this many scans; a real progressive file has about ten, and
// every scan is a pass over the whole picture's coefficients.
constexpr int kMaxScans = 500;

// Reads the file through a fixed buffer: only what the decoder asks for is read, never more
// than the file held when it was opened (a file that grows meanwhile cannot keep the decoder
// reading), and a file that ends early gets the end-of-image marker libjpeg's own sources
// insert, with their warning.
struct DeviceSource {
    jpeg_source_mgr base;
    QIODevice* device;
    qint64 left;
    bool startOfFile;
    JOCTET buffer[1 << 16];
};

extern "C" void startSource(j_decompress_ptr info) {
    reinterpret_cast<DeviceSource*>(info->src)->startOfFile = true;
}

extern "C" boolean fillSource(j_decompress_ptr info) {
    auto* src = reinterpret_cast<DeviceSource*>(info->src);
    qint64 count = src->device->read(reinterpret_cast<char*>(src->buffer),
                                     std::min<qint64>(sizeof src->buffer, src->left));
    if (count > 0) src->left -= count;
    if (count <= 0) {
        if (src->startOfFile) ERREXIT(info, JERR_INPUT_EMPTY);
        WARNMS(info, JWRN_JPEG_EOF);
        src->buffer[0] = 0xFF;
        src->buffer[1] = JPEG_EOI;
        count = 2;
    }
    src->base.next_input_byte = src->buffer;
    src->base.bytes_in_buffer = static_cast<size_t>(count);
    src->startOfFile = false;
    return TRUE;
}

extern "C" void skipSource(j_decompress_ptr info, long count) {
    jpeg_source_mgr* src = info->src;
    while (count > static_cast<long>(src->bytes_in_buffer)) {
        count -= static_cast<long>(src->bytes_in_buffer);
        fillSource(info);  // at the end of the file it supplies the marker and warns
    }
    src->next_input_byte += count;
    src->bytes_in_buffer -= static_cast<size_t>(count);
}

extern "C" void endSource(j_decompress_ptr) {}

std::unique_ptr<DeviceSource> makeSource(QIODevice& in) {
    auto src = std::make_unique<DeviceSource>();
    src->base.init_source = startSource;
    src->base.fill_input_buffer = fillSource;
    src->base.skip_input_data = skipSource;
    src->base.resync_to_restart = jpeg_resync_to_restart;
    src->base.term_source = endSource;
    src->base.bytes_in_buffer = 0;
    src->base.next_input_byte = nullptr;
    src->device = &in;
    src->left = in.size();
    return src;
}

// libjpeg calls the progress monitor while it reads the scans of a progressive file, so a file
// of endless scans is stopped there, at the first scan beyond the limit.
struct ScanLimit {
    jpeg_progress_mgr base;
    ErrorManager* errors;
};

extern "C" void checkScanCount(j_common_ptr info) {
    auto* limit = reinterpret_cast<ScanLimit*>(info->progress);
    if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > kMaxScans) {
        limit->errors->refusal = QString("JPEG error: more than %1 scans").arg(kMaxScans);
        leaveOnError(info);
    }
}

// A file of several scans keeps every coefficient of the picture until its last scan is in;
// libjpeg then turns them into rows from the top down and never reads a coefficient row again
// once it has asked for a later one. The pages of those rows go back to the system as the
// output passes them, and the picture's own pages only fill as its rows are written, so the
// coefficients and the picture are never whole at the same time. The allocations stay as
// libjpeg made them; only their pages are released.
struct CoefficientArray {
    jvirt_barray_ptr array = nullptr;
    JDIMENSION blocksPerRow = 0;
    JDIMENSION releasedRows = 0;
};

struct CoefficientRelease {
    jvirt_barray_ptr (*request)(j_common_ptr, int, boolean, JDIMENSION, JDIMENSION, JDIMENSION);
    JBLOCKARRAY (*access)(j_common_ptr, jvirt_barray_ptr, JDIMENSION, JDIMENSION, boolean);
    CoefficientArray arrays[MAX_COMPONENTS];
    int count = 0;
};

// The whole pages inside [start, start + bytes): they hold nothing anyone else owns.
void releasePages(void* start, size_t bytes) {
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto from = (reinterpret_cast<std::uintptr_t>(start) + page - 1) / page * page;
    const auto to = (reinterpret_cast<std::uintptr_t>(start) + bytes) / page * page;
    if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
}

extern "C" jvirt_barray_ptr requestCoefficients(j_common_ptr info, int pool, boolean preZero,
                                                JDIMENSION blocksPerRow, JDIMENSION rows, JDIMENSION maxAccess) {
    auto* release = static_cast<CoefficientRelease*>(info->client_data);
    jvirt_barray_ptr array = release->request(info, pool, preZero, blocksPerRow, rows, maxAccess);
    if (release->count < MAX_COMPONENTS) release->arrays[release->count++] = {array, blocksPerRow, 0};
    return array;
}

// Reading (never writing) happens only in the output pass, from the top down.
extern "C" JBLOCKARRAY accessCoefficients(j_common_ptr info, jvirt_barray_ptr array, JDIMENSION startRow,
                                          JDIMENSION rows, boolean writable) {
    auto* release = static_cast<CoefficientRelease*>(info->client_data);
    if (!writable)
        for (int i = 0; i < release->count; ++i) {
            CoefficientArray& a = release->arrays[i];
            if (a.array != array) continue;
            for (; a.releasedRows < startRow; ++a.releasedRows) {
                JBLOCKROW row = release->access(info, array, a.releasedRows, 1, FALSE)[0];
                releasePages(row, size_t{a.blocksPerRow} * sizeof(JBLOCK));
            }
        }
    return release->access(info, array, startRow, rows, writable);
}

void releaseCoefficientsAsRead(jpeg_decompress_struct& info, CoefficientRelease& release) {
    release.request = info.mem->request_virt_barray;
    release.access = info.mem->access_virt_barray;
    info.client_data = &release;
    info.mem->request_virt_barray = requestCoefficients;
    info.mem->access_virt_barray = accessCoefficients;
}

// Greyscale pictures keep at most 236 grey levels; libjpeg's one-pass quantizer picks them.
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

// Even a JPEG encoded at the finest quantization rarely needs two bytes a sample; eight leave
// room for any real encoder.
std::int64_t largestJpegBody(const jpeg_decompress_struct& info) {
    return std::int64_t{info.image_width} * info.image_height * info.num_components * 8;
}

// Colour rows come out of libjpeg as R, G, B: the picture's own layout, so they land in place.
bool readColourRows(ErrorManager& errors, jpeg_decompress_struct& info, Bitmap& picture) {
    std::vector<JSAMPROW> rows(static_cast<size_t>(picture.height()));
    for (int y = 0; y < picture.height(); ++y) rows[static_cast<size_t>(y)] = picture.row(y);
    return guarded(errors, [&] {
        while (info.output_scanline < info.output_height)
            jpeg_read_scanlines(&info, rows.data() + info.output_scanline, info.output_height - info.output_scanline);
        jpeg_finish_decompress(&info);
    });
}

// Grey rows come out as indices into the quantizer's levels, one row at a time through a
// row-sized buffer. The levels live in libjpeg's image pool, valid until the decode finishes.
bool readGreyRows(ErrorManager& errors, jpeg_decompress_struct& info, Bitmap& picture) {
    std::vector<JSAMPLE> indices(info.output_width);
    return guarded(errors, [&] {
        while (info.output_scanline < info.output_height) {
            JSAMPROW row = indices.data();
            const int y = static_cast<int>(info.output_scanline);
            if (jpeg_read_scanlines(&info, &row, 1) != 1) break;  // only a suspending source returns 0
            std::uint8_t* out = picture.row(y);
            for (JDIMENSION x = 0; x < info.output_width; ++x, out += 3)
                out[0] = out[1] = out[2] = info.colormap[0][indices[x]];
        }
        jpeg_finish_decompress(&info);
    });
}

}  // namespace

Bitmap decodeJpeg(QIODevice& in, std::int64_t maxPixels) {
    ErrorManager errors;
    install(errors);
    DecompressHolder holder;
    jpeg_decompress_struct& info = holder.info;
    info.err = &errors.base;
    const std::unique_ptr<DeviceSource> source = makeSource(in);
    ScanLimit limit{};
    limit.base.progress_monitor = checkScanCount;
    limit.errors = &errors;
    if (!guarded(errors, [&] {
            jpeg_create_decompress(&info);
            info.src = &source->base;
            info.progress = &limit.base;
            jpeg_read_header(&info, TRUE);
        }))
        throw failure(errors);
    if (!isAcceptablePictureSize(info.image_width, info.image_height, maxPixels)) throw jpegError(JERR_IMAGE_TOO_BIG);
    if (!fileSizeIsExplained(in.size(), largestJpegBody(info))) throw fileTooLarge(info.image_width, info.image_height);
    chooseOutput(info);
    // A file of several scans is read whole by jpeg_start_decompress, so its picture is made
    // first, its pages released until the rows come; a single scan is read row by row later.
    const bool severalScans = jpeg_has_multiple_scans(&info);
    CoefficientRelease release{};
    Bitmap picture;
    if (severalScans) {
        picture = newPicture(info.image_width, info.image_height);
        releasePages(picture.row(0), size_t{info.image_width} * info.image_height * Bitmap::bytesPerPixel);
        releaseCoefficientsAsRead(info, release);
    }
    if (!guarded(errors, [&] { jpeg_start_decompress(&info); })) throw failure(errors);
    if (!severalScans) picture = newPicture(info.output_width, info.output_height);
    // The rows are written in place: the output must be exactly the picture's size.
    if (info.output_width != static_cast<JDIMENSION>(picture.width()) ||
        info.output_height != static_cast<JDIMENSION>(picture.height()))
        throw jpegError(JERR_IMAGE_TOO_BIG);
    const bool grey = info.out_color_components == 1;
    if (!(grey ? readGreyRows(errors, info, picture) : readColourRows(errors, info, picture))) throw failure(errors);
    return picture;
}

}  // namespace doodle
