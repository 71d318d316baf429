// libjpeg used directly, from its documented interface, as the reference the picture reader's
// tests compare with, and the maker of the unusual JPEG files they need.
#pragma once

#include <QByteArray>
#include <QImage>

#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

struct ReferenceErrors {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

extern "C" inline void referenceErrorExit(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ReferenceErrors*>(info->err)->jump, 1);
}

struct EncodedRgb {
    QByteArray bytes;
    bool ok = false;
};

// Creates the compressor writing to memory, with libjpeg's defaults for the given input at the
// given quality. Called under the caller's error guard.
inline void startReferenceCompress(jpeg_compress_struct& info, unsigned char** out, unsigned long* size, int width,
                                   int height, int components, J_COLOR_SPACE space, int quality) {
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, out, size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = components;
    info.in_color_space = space;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
}

// Progressive: libjpeg's simple progression (ProgressiveFullChroma: without chroma subsampling).
// ManyScans: one DC scan and one full AC scan per
// component, each with no successive approximation, so that repeating the last scan is a
// legal (if useless) refinement.
enum class Layout { Sequential, Progressive, ProgressiveFullChroma, Cmyk, ManyScans };

inline EncodedRgb referenceEncode(const QImage& picture, J_DCT_METHOD method, Layout layout = Layout::Sequential) {
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    EncodedRgb result;
    jpeg_compress_struct info{};
    ReferenceErrors errors;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = referenceErrorExit;
    unsigned char* out = nullptr;
    unsigned long size = 0;
    if (setjmp(errors.jump) == 0) {
        startReferenceCompress(info, &out, &size, rgb.width(), rgb.height(), 3, JCS_RGB, 90);
        info.dct_method = method;
        if (layout == Layout::ProgressiveFullChroma)
            for (int c = 0; c < 3; ++c) info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
        if (layout == Layout::Progressive || layout == Layout::ProgressiveFullChroma) jpeg_simple_progression(&info);
        static const jpeg_scan_info fullScans[] = {
            {3, {0, 1, 2, 0}, 0, 0, 0, 0}, {1, {0}, 1, 63, 0, 0}, {1, {1}, 1, 63, 0, 0}, {1, {2}, 1, 63, 0, 0}};
        if (layout == Layout::ManyScans) {
            info.scan_info = fullScans;
            info.num_scans = 4;
        }
        // CMYK input: the RGB bytes with a fourth zero channel are enough to get a CMYK file.
        if (layout == Layout::Cmyk) {
            info.input_components = 4;
            info.in_color_space = JCS_CMYK;
            jpeg_set_colorspace(&info, JCS_CMYK);
        }
        jpeg_start_compress(&info, TRUE);
        std::vector<JSAMPLE> cmyk(static_cast<size_t>(rgb.width()) * 4);
        while (info.next_scanline < info.image_height) {
            JSAMPROW row = const_cast<JSAMPROW>(rgb.constScanLine(static_cast<int>(info.next_scanline)));
            if (layout == Layout::Cmyk) {
                for (int x = 0; x < rgb.width(); ++x)
                    for (int c = 0; c < 4; ++c) cmyk[static_cast<size_t>(4 * x + c)] = c < 3 ? row[3 * x + c] : 0;
                row = cmyk.data();
            }
            jpeg_write_scanlines(&info, &row, 1);
        }
        jpeg_finish_compress(&info);
        result.ok = true;
    }
    jpeg_destroy_compress(&info);
    if (result.ok) result.bytes = QByteArray(reinterpret_cast<const char*>(out), static_cast<qsizetype>(size));
    std::free(out);
    return result;
}

inline QImage referenceDecodeRgb(const QByteArray& jpeg, J_DCT_METHOD method) {
    jpeg_decompress_struct info{};
    ReferenceErrors errors;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = referenceErrorExit;
    QImage image;
    std::vector<JSAMPLE> row;
    if (setjmp(errors.jump) == 0) {
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(jpeg.constData()),
                     static_cast<unsigned long>(jpeg.size()));
        jpeg_read_header(&info, TRUE);
        info.out_color_space = JCS_RGB;
        info.dct_method = method;
        info.do_fancy_upsampling = TRUE;
        jpeg_start_decompress(&info);
        image =
            QImage(static_cast<int>(info.output_width), static_cast<int>(info.output_height), QImage::Format_RGB888);
        row.resize(info.output_width * 3);
        while (info.output_scanline < info.output_height) {
            JSAMPROW rows[1] = {row.data()};
            const int y = static_cast<int>(info.output_scanline);
            jpeg_read_scanlines(&info, rows, 1);
            std::copy(row.begin(), row.end(), image.scanLine(y));
        }
        jpeg_finish_decompress(&info);
    }
    jpeg_destroy_decompress(&info);
    return image;
}

inline QByteArray referenceGreyJpeg(const std::vector<std::uint8_t>& levels, int width, int height) {
    jpeg_compress_struct info{};
    ReferenceErrors errors;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = referenceErrorExit;
    unsigned char* out = nullptr;
    unsigned long size = 0;
    QByteArray bytes;
    if (setjmp(errors.jump) == 0) {
        startReferenceCompress(info, &out, &size, width, height, 1, JCS_GRAYSCALE, 95);
        jpeg_start_compress(&info, TRUE);
        while (info.next_scanline < info.image_height) {
            JSAMPROW row = const_cast<JSAMPROW>(&levels[info.next_scanline * static_cast<unsigned>(width)]);
            jpeg_write_scanlines(&info, &row, 1);
        }
        jpeg_finish_compress(&info);
        bytes = QByteArray(reinterpret_cast<const char*>(out), static_cast<qsizetype>(size));
    }
    jpeg_destroy_compress(&info);
    std::free(out);
    return bytes;
}

// The number of colour components the file's frame header declares (0 when it has none).
inline int componentCount(const QByteArray& jpeg) {
    for (const char* sof : {"\xff\xc0", "\xff\xc1", "\xff\xc2"}) {
        const qsizetype at = jpeg.indexOf(QByteArray(sof, 2));
        if (at >= 0 && at + 9 < jpeg.size()) return static_cast<std::uint8_t>(jpeg[at + 9]);
    }
    return 0;
}

// The file with its last scan repeated `copies` more times before the end marker. Entropy data
// never holds 0xFF 0xDA (a data 0xFF is always followed by 0), so the last such pair starts the
// last scan.
inline QByteArray withLastScanRepeated(const QByteArray& jpeg, int copies) {
    const qsizetype sos = jpeg.lastIndexOf(QByteArray("\xff\xda", 2));
    const qsizetype eoi = jpeg.size() - 2;
    if (sos < 0 || !jpeg.endsWith(QByteArray("\xff\xd9", 2))) return {};
    const QByteArray scan = jpeg.mid(sos, eoi - sos);
    QByteArray result = jpeg.left(eoi);
    result.reserve(jpeg.size() + scan.size() * copies);
    for (int i = 0; i < copies; ++i) result += scan;
    return result + QByteArray("\xff\xd9", 2);
}
