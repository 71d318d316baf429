// PNG files through libpng, straight into the 24-bit picture: every colour type and depth is
// turned into 8-bit R, G, B by libpng itself (alpha and transparency dropped, 16 bits rounded
// to 8), and the rows are written in place, interlaced passes included.
#include "PictureDecoders.h"

#include <csetjmp>
#include <vector>

#include <png.h>

namespace doodle {
namespace {

[[noreturn]] void invalid() { throw PictureError("PNG image is not valid"); }

// libpng reports a fatal error by calling the error function, which must not return; it jumps
// back to the guard that started the step. The frames skipped are libpng's and our plain
// callbacks, none of which owns anything with a destructor.
extern "C" void leavePngOnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }

// Runs one libpng step under the error guard; false when libpng gave up. setjmp keeps this
// function out of line, and step must hold nothing that needs destroying.
template <class Step>
bool guarded(png_structp png, Step&& step) {
    if (setjmp(png_jmpbuf(png))) return false;
    step();
    return true;
}
extern "C" void ignorePngWarning(png_structp, png_const_charp) {}

// Never more than the file held when it was opened: a file that grows meanwhile cannot keep
// the reader going.
struct DeviceInput {
    QIODevice* device;
    qint64 left;
};

extern "C" void readPngFromDevice(png_structp png, png_bytep out, size_t count) {
    auto* in = static_cast<DeviceInput*>(png_get_io_ptr(png));
    const auto wanted = static_cast<qint64>(count);
    if (wanted > in->left || in->device->read(reinterpret_cast<char*>(out), wanted) != wanted)
        png_error(png, "the file ends early");
    in->left -= wanted;
}

struct ReadHolder {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~ReadHolder() { png_destroy_read_struct(&png, &info, nullptr); }
};

// Nothing but the pixels matters here; text and profiles, compressed ones above all, are skipped
// rather than inflated.
void skipAncillaryChunks(png_structp png) {
    static const png_byte names[] =
        "bKGD\0cHRM\0eXIf\0gAMA\0hIST\0iCCP\0iTXt\0oFFs\0pCAL\0pHYs\0"
        "sBIT\0sCAL\0sPLT\0sRGB\0tEXt\0tIME\0tRNS\0zTXt";
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, names, static_cast<int>(sizeof names / 5));
}

void chooseOutput(png_structp png, png_infop info) {
    png_set_scale_16(png);
    png_set_palette_to_rgb(png);
    png_set_expand_gray_1_2_4_to_8(png);
    png_set_gray_to_rgb(png);
    png_set_strip_alpha(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
}

// The most a picture's image data can take: each row's filter byte and samples, stored without
// compression, twice over for chunk and block overheads.
std::int64_t largestBody(png_structp png, png_infop info) {
    const std::int64_t bitsPerPixel = std::int64_t{png_get_channels(png, info)} * png_get_bit_depth(png, info);
    const std::int64_t width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    return 2 * height * ((width * bitsPerPixel + 7) / 8 + 1);
}

}  // namespace

Bitmap decodePng(QIODevice& in, std::int64_t maxPixels) {
    ReadHolder holder;
    holder.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, leavePngOnError, ignorePngWarning);
    if (holder.png == nullptr) invalid();
    holder.info = png_create_info_struct(holder.png);
    if (holder.info == nullptr) invalid();
    png_structp png = holder.png;
    png_infop info = holder.info;
    DeviceInput input{&in, in.size()};
    if (!guarded(png, [&] {
            png_set_read_fn(png, &input, readPngFromDevice);
            png_set_user_limits(png, static_cast<png_uint_32>(kMaxPictureSide),
                                static_cast<png_uint_32>(kMaxPictureSide));
            png_set_chunk_malloc_max(png, std::size_t{8} << 20);
            skipAncillaryChunks(png);
            png_read_info(png, info);
        }))
        invalid();
    const std::int64_t width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    if (!isAcceptablePictureSize(width, height, maxPixels)) invalid();
    if (!fileSizeIsExplained(in.size(), largestBody(png, info))) throw fileTooLarge(width, height);
    if (!guarded(png, [&] { chooseOutput(png, info); })) invalid();
    if (png_get_channels(png, info) != 3 || png_get_rowbytes(png, info) != static_cast<size_t>(width) * 3) invalid();

    Bitmap picture = newPicture(width, height);
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    for (int y = 0; y < picture.height(); ++y) rows[static_cast<size_t>(y)] = picture.row(y);
    // One call reads every pass of an interlaced file into the same rows; the end is read too,
    // so that a file cut inside its last chunk is refused.
    if (!guarded(png, [&] {
            png_read_image(png, rows.data());
            png_read_end(png, nullptr);
        }))
        invalid();
    return picture;
}

}  // namespace doodle
