// Peak memory of opening the largest accepted picture (16384 x 16384, 805 MB at 24 bits) in every
// format the program reads, against the budget of 1.5 x the 24-bit size plus the file's size,
// and against the program's earlier path (Qt's reader, then a conversion to the 24-bit picture),
// Pillow and libjpeg-turbo's djpeg. Every measurement is a fresh process; its peak resident
// size comes from wait4, less the same program's peak when it opens nothing.
//   bench_picture_memory [folder]   (the files, several GB, go to a temporary folder by default)
#include "Bitmap.h"
#include "PictureFiles.h"

#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <png.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

namespace {

constexpr int kSide = 16384;
constexpr double kMiB = 1024.0 * 1024.0;
constexpr double kPictureBytes = double{kSide} * kSide * 3;

// Smooth like a photograph of the sky, so the compressed files stay small, as hostile ones do.
void patternRow(int y, std::uint8_t* rgb) {
    for (int x = 0; x < kSide; ++x) {
        rgb[3 * x] = static_cast<std::uint8_t>(x >> 6);
        rgb[3 * x + 1] = static_cast<std::uint8_t>(y >> 6);
        rgb[3 * x + 2] = static_cast<std::uint8_t>((x + y) >> 7);
    }
}

void writeBmp(const std::string& path) {
    QFile out(QString::fromStdString(path));
    if (!out.open(QIODevice::WriteOnly)) return;
    const std::uint32_t stride = kSide * 3, pixels = stride * kSide;
    std::uint8_t header[54] = {'B', 'M'};
    auto put = [&header](int at, std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i) header[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    put(2, 54 + pixels, 4), put(10, 54, 4), put(14, 40, 4), put(18, kSide, 4), put(22, kSide, 4);
    put(26, 1, 2), put(28, 24, 2);
    out.write(reinterpret_cast<const char*>(header), sizeof header);
    std::vector<std::uint8_t> row(stride);
    for (int y = kSide - 1; y >= 0; --y) {
        patternRow(y, row.data());
        for (int x = 0; x < kSide; ++x) std::swap(row[3 * x], row[3 * x + 2]);
        out.write(reinterpret_cast<const char*>(row.data()), stride);
    }
}

// A few bytes of runs for the whole picture: one run per row, then the end.
void writeRunLength(const std::string& path, bool fourBits) {
    QByteArray b("BM");
    auto put = [&b](std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i) b.append(static_cast<char>(v >> (8 * i)));
    };
    const QByteArray runs = QByteArray::fromRawData("\xff\x11\x00\x00\xff\x01\x00\x01", 8);
    put(14 + 40 + 8 + runs.size(), 4), put(0, 4), put(14 + 40 + 8, 4);
    put(40, 4), put(kSide, 4), put(kSide, 4), put(1, 2), put(fourBits ? 4 : 8, 2), put(fourBits ? 2 : 1, 4);
    put(static_cast<std::uint32_t>(runs.size()), 4), put(0, 4), put(0, 4), put(2, 4), put(0, 4);
    put(0x808080, 4), put(0xff0000, 4);
    QFile out(QString::fromStdString(path));
    if (out.open(QIODevice::WriteOnly)) out.write(b + runs);
}

void writePng(const std::string& path) {
    FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) return;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, out);
    png_set_compression_level(png, 1);
    png_set_filter(png, 0, PNG_FILTER_SUB);
    png_set_IHDR(png, info, kSide, kSide, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<std::uint8_t> row(kSide * 3);
    for (int y = 0; y < kSide; ++y) {
        patternRow(y, row.data());
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    std::fclose(out);
}

enum class Jpeg { Baseline, Progressive, ProgressiveFullChroma, Grey };

void writeJpeg(const std::string& path, Jpeg kind) {
    FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) return;
    jpeg_compress_struct info{};
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, out);
    info.image_width = kSide;
    info.image_height = kSide;
    info.input_components = kind == Jpeg::Grey ? 1 : 3;
    info.in_color_space = kind == Jpeg::Grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    if (kind == Jpeg::ProgressiveFullChroma)
        for (int c = 0; c < 3; ++c) info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
    if (kind == Jpeg::Progressive || kind == Jpeg::ProgressiveFullChroma) jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<std::uint8_t> row(kSide * 3);
    while (info.next_scanline < info.image_height) {
        patternRow(static_cast<int>(info.next_scanline), row.data());
        if (kind == Jpeg::Grey)
            for (int x = 0; x < kSide; ++x) row[static_cast<size_t>(x)] = row[3 * static_cast<size_t>(x) + 1];
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&info, &r, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(out);
}

double lastSeconds = 0;  // of the latest run through peakOf

// Peak resident size of one run of argv, in MiB; negative when it could not run or failed.
double peakOf(const std::vector<std::string>& argv) {
    const auto started = std::chrono::steady_clock::now();
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return -1;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    lastSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return static_cast<double>(usage.ru_maxrss) * 1024.0 / kMiB;
}

// The child side: open the file one way and exit.
int openOnly(const std::string& how, const QString& path) {
    try {
        if (how == "ours") {
            const doodle::Bitmap picture = doodle::readPicture(path);
            return picture.width() == kSide ? 0 : 1;
        }
        if (how == "qt") {  // what opening did before: Qt's reader, then the 24-bit picture
            QImageReader reader(path);
            reader.setAllocationLimit(0);
            const doodle::Bitmap picture = doodle::Bitmap::fromImage(reader.read());
            return picture.width() == kSide ? 0 : 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;  // "nothing": the program's own footprint
}

struct Case {
    const char* label;
    const char* name;
    bool qtPeer;
};

double fileMiB(const std::string& path) {
    return static_cast<double>(QFile(QString::fromStdString(path)).size()) / kMiB;
}

// Both figures above their program's own footprint; a negative peer did not run. A peer that
// streams the rows away (djpeg into /dev/null) holds no picture, so no ratio is shown for it.
void printPeer(double ours, double peer) {
    if (peer < 0) std::printf(" %16s", "-");
    else if (peer < 16) std::printf(" %8.0f (stream)", peer);
    else std::printf(" %8.0f (%4.2fx)", peer, ours / peer);
}

// A peer's peak above its footprint, or -1 when it did not run.
double above(double peak, double footprint) { return peak < 0 || footprint < 0 ? -1 : peak - footprint; }

void writeFiles(const std::string& folder) {
    writeBmp(folder + "/large.bmp");
    writeRunLength(folder + "/rle4.bmp", true);
    writeRunLength(folder + "/rle8.bmp", false);
    writePng(folder + "/large.png");
    writeJpeg(folder + "/baseline.jpg", Jpeg::Baseline);
    writeJpeg(folder + "/progressive.jpg", Jpeg::Progressive);
    writeJpeg(folder + "/progressive444.jpg", Jpeg::ProgressiveFullChroma);
    writeJpeg(folder + "/grey.jpg", Jpeg::Grey);
}

}  // namespace

// A child starts with its parent's peak as its own (the kernel carries it across the exec), so
// this process stays small: the files are written by a child too.
int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--open") == 0) return openOnly(argv[2], QString::fromLocal8Bit(argv[3]));
    if (argc == 3 && std::strcmp(argv[1], "--write") == 0) {
        writeFiles(argv[2]);
        return 0;
    }
    QTemporaryDir temporary;
    const std::string folder = argc > 1 ? argv[1] : temporary.path().toStdString();
    auto file = [&folder](const char* name) { return folder + "/" + name; };

    const auto started = std::chrono::steady_clock::now();
    if (peakOf({argv[0], "--write", folder}) < 0) {
        std::fprintf(stderr, "could not write the pictures into %s\n", folder.c_str());
        return 1;
    }
    std::printf("Files written in %.0f s. Peak memory above the program's own %s, MiB:\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(), "footprint");

    const std::string self = argv[0];
    const std::string pillow =
        "import PIL.Image as I, sys; I.MAX_IMAGE_PIXELS = None; I.open(sys.argv[1]).convert('RGB')";
    const double base = peakOf({self, "--open", "nothing", "-"});
    const double pillowBase = peakOf({"/usr/bin/python3", "-c", "import PIL.Image"});
    const double djpegBase = peakOf({"djpeg", "-version"});
    const Case cases[] = {
        {"BMP 24-bit", "large.bmp", true},
        {"BMP RLE4, 120 bytes", "rle4.bmp", true},
        {"BMP RLE8, 120 bytes", "rle8.bmp", true},
        {"PNG RGB", "large.png", true},
        {"JPEG baseline 4:2:0", "baseline.jpg", false},
        {"JPEG progressive 4:2:0", "progressive.jpg", false},
        {"JPEG progressive 4:4:4", "progressive444.jpg", false},
        {"JPEG grey", "grey.jpg", false},
    };
    std::printf("%-24s %9s %7s %7s %6s %6s %16s %16s %16s\n", "picture 16384 x 16384", "file", "ours", "budget",
                "ours/b", "time s", "Qt path (ours/x)", "Pillow (ours/x)", "djpeg (ours/x)");
    for (const Case& c : cases) {
        const std::string path = file(c.name);
        const double ours = above(peakOf({self, "--open", "ours", path}), base);
        const double budget = 1.5 * kPictureBytes / kMiB + fileMiB(path);
        std::printf("%-24s %9.1f %7.0f %7.0f %6.2f %6.1f", c.label, fileMiB(path), ours, budget, ours / budget,
                    lastSeconds);
        printPeer(ours, c.qtPeer ? above(peakOf({self, "--open", "qt", path}), base) : -1);
        printPeer(ours, above(peakOf({"/usr/bin/python3", "-c", pillow, path}), pillowBase));
        const bool jpeg = std::strstr(c.name, ".jpg") != nullptr;
        printPeer(ours,
                  jpeg ? above(peakOf({"djpeg", "-dct", "float", "-outfile", "/dev/null", path}), djpegBase) : -1);
        std::printf("\n");
        std::fflush(stdout);
    }
    return 0;
}
