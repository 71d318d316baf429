// Hostile picture files: truncated, mislabelled and oversized BMP, PNG and JPEG files are
// refused with the reader's own message.
#include <gtest/gtest.h>

#include <jpeglib.h>
#include <jerror.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "picture_files_fixture.h"

namespace {

using doodle::writePicture;

// ---- hostile files --------------------------------------------------------------------------

struct HostileCase {
    // Carried into each failed check, because every case of one kind is written to the same file
    // name.
    std::string label;
    QByteArray bytes;
    // The exact text expected from the reader, except for the one placeholder that the test body
    // matches by prefix.
    std::string message;
};

// Each length must be below the size of valid: QByteArray::left returns the whole array for a
// longer one, and the case would then hold an undamaged picture.
std::vector<HostileCase> truncations(const std::string& kind, const QByteArray& valid, const std::string& message,
                                     std::initializer_list<qsizetype> lengths) {
    std::vector<HostileCase> cases;
    for (qsizetype length : lengths)
        cases.push_back({kind + " truncated to " + std::to_string(length), valid.left(length), message});
    return cases;
}

std::vector<HostileCase> bitmapCases() {
    const QByteArray valid = bitmapFileOf(noisePattern(40, 30), false);
    const std::string invalid = "Bitmap image is not valid";
    // Lengths sit on both sides of the header boundaries: the file header ends at byte 14 and a
    // 40-byte info header at byte 54.
    std::vector<HostileCase> cases =
        truncations("bmp", valid, invalid, {0, 1, 2, 13, 14, 30, 53, 54, 200, valid.size() - 200});
    struct Field {
        int at;
        std::uint32_t value;
        int count;
    };
    auto patched = [&](const std::string& label, std::initializer_list<Field> fields) {
        // Starts from a fresh copy each time, so damage from one case does not carry into the
        // next.
        QByteArray bytes = valid;
        for (const Field& f : fields) putLittle(bytes, f.at, f.value, f.count);
        cases.push_back({"bmp " + label, bytes, invalid});
    };
    // The name still ends in .bmp, so the bitmap message is expected although the first eight
    // bytes are a PNG signature.
    cases.push_back({"bmp with PNG magic", QByteArray("\x89PNG\r\n\x1a\n", 8) + valid.mid(8), invalid});
    patched("100000 x 100000", {{18, 100000, 4}, {22, 100000, 4}});
    // At three bytes a pixel one row would take 3 * 2^30 bytes, more than a signed 32-bit count
    // can hold.
    patched("width 2^30 (byte count overflows)", {{18, 0x40000000u, 4}});
    patched("width -1", {{18, 0xffffffffu, 4}});
    // A negative height means rows stored top-down, but this value has no positive counterpart in
    // 32 bits, so it cannot simply be negated.
    patched("height INT_MIN", {{22, 0x80000000u, 4}});
    patched("height 10000 in a small file", {{22, 10000, 4}});
    patched("zero width", {{18, 0, 4}});
    patched("header size 2^31", {{14, 0x80000000u, 4}});
    patched("64 bits per pixel", {{28, 64, 2}});
    return cases;
}

std::vector<HostileCase> pngCases(const QByteArray& valid) {
    const std::string invalid = "PNG image is not valid";
    // The closing IEND chunk takes 12 bytes, so cutting 13 also takes the last checksum byte of
    // the chunk before it.
    std::vector<HostileCase> cases =
        truncations("png", valid, invalid, {0, 4, 8, 20, 33, 60, valid.size() / 2, valid.size() - 13});
    cases.push_back({"png with BMP magic", QByteArray("BM") + valid.mid(2), invalid});
    cases.push_back({"png 100000 x 100000", withPngSize(valid, 100000, 100000), invalid});
    cases.push_back({"png 2^31-1 square (byte count overflows)", withPngSize(valid, 0x7fffffff, 0x7fffffff), invalid});
    QByteArray badCrc = valid;
    // The signature, chunk length, type and 13 header bytes fill offsets 0 to 28, so offset 30
    // lies in the checksum at 29 to 32. XOR with a nonzero value always changes the byte.
    badCrc[30] = static_cast<char>(badCrc[30] ^ 0x55);
    cases.push_back({"png with a broken header checksum", badCrc, invalid});
    return cases;
}

std::vector<HostileCase> jpegCases(const QByteArray& valid) {
    std::vector<HostileCase> cases;
    cases.push_back({"jpeg empty", QByteArray(), jpegError(JERR_INPUT_EMPTY)});
    // Once some bytes have arrived, libjpeg reports a premature end as a warning rather than the
    // empty-input error, so that warning code is expected as the refusal. The last length removes
    // just the two-byte end marker.
    for (qsizetype length :
         {qsizetype{1}, qsizetype{2}, qsizetype{100}, qsizetype{400}, valid.size() / 2, valid.size() - 2})
        cases.push_back({"jpeg truncated to " + std::to_string(length), valid.left(length), jpegError(JWRN_JPEG_EOF)});
    cases.push_back({"jpeg with BMP magic", QByteArray("BM") + valid.mid(2), jpegError(JERR_NO_SOI)});
    // At three bytes a pixel this is 2,700,000,000 bytes, past the signed 32-bit range, though
    // each side is below libjpeg's usual limit of 65500.
    cases.push_back({"jpeg 30000 x 30000", withJpegSize(valid, 30000, 30000), jpegError(JERR_IMAGE_TOO_BIG)});
    cases.push_back({"jpeg 65535 x 65535 (byte count overflows)", withJpegSize(valid, 65535, 65535),
                     jpegError(JERR_IMAGE_TOO_BIG)});
    cases.push_back({"jpeg zero width", withJpegSize(valid, 0, 16), jpegError(JERR_EMPTY_IMAGE)});
    QByteArray scrambled = valid;
    for (qsizetype i = valid.size() / 2; i < valid.size() / 2 + 64; ++i) scrambled[i] = static_cast<char>(0xff);
    // Which code results depends on the bytes around the overwritten run, so no single one is
    // expected.
    cases.push_back({"jpeg with scrambled data", scrambled, "<any JPEG error>"});
    return cases;
}

TEST_F(PictureFiles, HostileFilesAreRefusedWithTheReadersMessage) {
    // Both files must exist before the table below is built, since its initializers read them
    // back.
    writePicture(noisePattern(40, 30), path("valid.png"));
    writePicture(noisePattern(40, 30), path("valid.jpg"));
    const struct {
        const char* name;
        std::vector<HostileCase> cases;
    } kinds[] = {
        {"bad.bmp", bitmapCases()},
        {"bad.png", pngCases(readBytes(path("valid.png")))},
        {"bad.jpg", jpegCases(readBytes(path("valid.jpg")))},
    };
    for (const auto& kind : kinds)
        for (const HostileCase& c : kind.cases) {
            writeBytes(path(kind.name), c.bytes);
            const std::string message = messageOf(path(kind.name));
            if (c.message == "<any JPEG error>")
                EXPECT_TRUE(message.starts_with("JPEG error #")) << c.label << ": " << message;
            else EXPECT_EQ(message, c.message) << c.label;
        }
}

}  // namespace
