// Decoding JPEG files into the picture through libjpeg: the file read through a fixed buffer,
// the scans bounded, the coefficients' pages released as the rows come out.
#include "JpegErrors.h"
#include "PictureDecoders.h"

#include <algorithm>
#include <array>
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

// Every scan is a pass over the whole picture's coefficients, so the work a file may ask for is
// bounded by scans x picture area: the largest picture may have kScansOfLargestPicture scans
// (a real progressive file has six to ten), smaller ones proportionally more, up to kMaxScans
// (where libjpeg-turbo's own tools stop). A file that asks for more is refused at the first
// scan beyond its share, before that scan is read.
constexpr std::int64_t kScansOfLargestPicture = 16;
constexpr std::int64_t kMaxScans = 500;

std::int64_t allowedScans(std::int64_t width, std::int64_t height, std::int64_t maxPixels) {
    return std::clamp<std::int64_t>(kScansOfLargestPicture * maxPixels / (width * height), 1, kMaxScans);
}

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

extern "C" void startSource(j_decompress_ptr info) { reinterpret_cast<DeviceSource*>(info->src)->startOfFile = true; }

extern "C" boolean fillSource(j_decompress_ptr info) {
    auto* src = reinterpret_cast<DeviceSource*>(info->src);
    qint64 count =
        src->device->read(reinterpret_cast<char*>(src->buffer), std::min<qint64>(sizeof src->buffer, src->left));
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
    std::int64_t allowed = kMaxScans;
};

extern "C" void checkScanCount(j_common_ptr info) {
    auto* limit = reinterpret_cast<ScanLimit*>(info->progress);
    if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > limit->allowed) {
        limit->errors->refusal = QString("JPEG error: more than %1 scans").arg(limit->allowed);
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

extern "C" jvirt_barray_ptr requestCoefficients(j_common_ptr info, int pool, boolean preZero, JDIMENSION blocksPerRow,
                                                JDIMENSION rows, JDIMENSION maxAccess) {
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

// Greyscale pictures keep at most 236 grey levels (greyLevels below).
void chooseOutput(jpeg_decompress_struct& info) {
    info.scale_num = 1;
    info.scale_denom = 1;
    info.dct_method = JDCT_FLOAT;
    info.do_fancy_upsampling = TRUE;
    info.quantize_colors = FALSE;
    info.out_color_space = info.jpeg_color_space == JCS_GRAYSCALE ? JCS_GRAYSCALE : JCS_RGB;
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

constexpr int kGreyLevels = 236;

// The levels libjpeg's one-pass quantizer keeps for kGreyLevels greys, evenly spread over 0..255,
// and for every grey the nearest of them, by the quantizer's own boundaries. Taking each grey to
// its level through this table (no dithering) costs a lookup a pixel instead of a quantizing pass.
std::array<std::uint8_t, 256> greyLevels() {
    constexpr int last = kGreyLevels - 1;
    std::array<std::uint8_t, 256> level{};
    int j = 0;
    for (int grey = 0; grey < 256; ++grey) {
        while (grey > ((2 * j + 1) * 255 + last) / (2 * last)) ++j;
        level[static_cast<size_t>(grey)] = static_cast<std::uint8_t>((j * 255 + last / 2) / last);
    }
    return level;
}

// Grey rows are decoded into the last third of their picture rows and spread from there into
// R, G, B from the left: pixel x is read from 2w + x before anything is written at or past it.
bool readGreyRows(ErrorManager& errors, jpeg_decompress_struct& info, Bitmap& picture) {
    static const std::array<std::uint8_t, 256> level = greyLevels();
    const size_t width = info.output_width;
    std::vector<JSAMPROW> rows(static_cast<size_t>(picture.height()));
    for (int y = 0; y < picture.height(); ++y) rows[static_cast<size_t>(y)] = picture.row(y) + 2 * width;
    return guarded(errors, [&] {
        while (info.output_scanline < info.output_height) {
            const JDIMENSION first = info.output_scanline;
            const JDIMENSION count = jpeg_read_scanlines(&info, rows.data() + first, info.output_height - first);
            for (JDIMENSION y = first; y < first + count; ++y) {
                std::uint8_t* out = picture.row(static_cast<int>(y));
                const std::uint8_t* in = out + 2 * width;
                for (size_t x = 0; x < width; ++x) out[3 * x] = out[3 * x + 1] = out[3 * x + 2] = level[in[x]];
            }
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
    limit.allowed = allowedScans(info.image_width, info.image_height, maxPixels);
    chooseOutput(info);
    // A file of several scans is read whole by jpeg_start_decompress; the picture, made after,
    // takes its pages only as the rows come.
    CoefficientRelease release{};
    if (jpeg_has_multiple_scans(&info)) releaseCoefficientsAsRead(info, release);
    if (!guarded(errors, [&] { jpeg_start_decompress(&info); })) throw failure(errors);
    Bitmap picture = newPicture(info.output_width, info.output_height);
    const bool grey = info.out_color_components == 1;
    if (!(grey ? readGreyRows(errors, info, picture) : readColourRows(errors, info, picture))) throw failure(errors);
    return picture;
}

}  // namespace doodle
