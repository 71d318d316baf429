// Opening 16384 x 16384 progressive JPEGs, colour and grey, beside libjpeg-turbo's djpeg on the
// same files (aim: at most 1.5 x djpeg's time), and how soon a file of 400 scans at that size is
// refused (aim: within 2 s). Prints the ratios and the refusal time after the table.
//   bench_progressive_jpeg [folder]   (the files, about 100 MB, go to a temporary folder by default)
#include <benchmark/benchmark.h>

#include "PictureFiles.h"
#include "peer_program.h"
#include "photo_like.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <jpeglib.h>

namespace {

// Writes large JPEGs with libjpeg, times doodle::readPicture and the djpeg program on them, and
// prints medians and ratios. The files are made once, by the first benchmark that asks files() for
// a path, and all later benchmarks read the same ones. open() and djpeg() hold the timed loops,
// and the small functions after them bind each loop to one file. The folder has to be chosen
// before files() is first called, which is why main sets it before running anything.
constexpr int kSide = 16384;

void photoRow(int y, std::vector<JSAMPLE>& rgb) { bench::photoLikeRow(y, kSide, kSide, rgb.data()); }

// Smooth as a clear sky: each scan is small, so a file of many scans stays small too.
void skyRow(int y, std::vector<JSAMPLE>& rgb) {
    // The shifts keep each channel within a byte at this side: 16383 >> 6 is 255, and (16383 +
    // 16383) >> 7 is 255 as well.
    for (int x = 0; x < kSide; ++x) {
        rgb[3 * x] = static_cast<JSAMPLE>(x >> 6);
        rgb[3 * x + 1] = static_cast<JSAMPLE>(y >> 6);
        rgb[3 * x + 2] = static_cast<JSAMPLE>((x + y) >> 7);
    }
}

enum class Kind { Progressive, ProgressiveGrey, ManyScans };

struct Errors {
    // Has to stay the first member: libjpeg hands back a pointer to this part, and benchErrorExit
    // casts it to the whole struct to reach the jump buffer.
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

// libjpeg's own error_exit ends the process, and a replacement may not return to the library, so
// this one jumps back into encode.
extern "C" void benchErrorExit(j_common_ptr info) { std::longjmp(reinterpret_cast<Errors*>(info->err)->jump, 1); }

// One DC scan, then one full AC scan per component, the luma last so that repeating it later
// makes every repeat a scan over the whole picture.
const jpeg_scan_info kFullScans[] = {
    {3, {0, 1, 2, 0}, 0, 0, 0, 0}, {1, {1}, 1, 63, 0, 0}, {1, {2}, 1, 63, 0, 0}, {1, {0}, 1, 63, 0, 0}};

// Feeds the picture to libjpeg one row at a time, so only 49152 bytes of pixels are held here.
// Returns false if the file can't be opened or libjpeg reports an error; both outcomes of setjmp
// reach the same cleanup.
bool encode(const std::string& path, Kind kind, void (*row)(int, std::vector<JSAMPLE>&)) {
    FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) return false;
    jpeg_compress_struct info{};
    Errors errors;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = benchErrorExit;
    // Constructed before setjmp, so that a jump out of libjpeg doesn't skip its destructor.
    std::vector<JSAMPLE> rgb(size_t{kSide} * 3);
    bool ok = false;
    if (setjmp(errors.jump) == 0) {
        jpeg_create_compress(&info);
        jpeg_stdio_dest(&info, out);
        info.image_width = info.image_height = kSide;
        info.input_components = 3;
        info.in_color_space = JCS_RGB;
        jpeg_set_defaults(&info);
        jpeg_set_quality(&info, 90, TRUE);
        // The rows stay RGB even for grey; libjpeg converts them. This comes before
        // jpeg_simple_progression, which picks its scans from the colour space and component count
        // set by then.
        if (kind == Kind::ProgressiveGrey) jpeg_set_colorspace(&info, JCS_GRAYSCALE);
        if (kind == Kind::ManyScans) {
            info.scan_info = kFullScans;
            info.num_scans = 4;
        } else {
            jpeg_simple_progression(&info);
        }
        jpeg_start_compress(&info, TRUE);
        while (info.next_scanline < info.image_height) {
            row(static_cast<int>(info.next_scanline), rgb);
            JSAMPROW rows[1] = {rgb.data()};
            jpeg_write_scanlines(&info, rows, 1);
        }
        jpeg_finish_compress(&info);
        ok = true;
    }
    jpeg_destroy_compress(&info);
    std::fclose(out);
    return ok;
}

// The file with its last scan repeated until it has `scans` scans.
void repeatLastScan(const std::string& path, int scans) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) return;
    QByteArray jpeg = file.readAll();
    file.close();
    // Inside compressed data a 0xff byte is followed by a stuffed zero, so the last ff da pair is
    // the header of the last scan. The final two bytes are the end marker, which is left off and
    // put back after the copies.
    const qsizetype sos = jpeg.lastIndexOf(QByteArray("\xff\xda", 2)), eoi = jpeg.size() - 2;
    const QByteArray scan = jpeg.mid(sos, eoi - sos);
    QByteArray result = jpeg.left(eoi);
    // Counting starts at 4 because kFullScans already gave the file four scans: for 400, i runs
    // from 4 to 399 and adds 396 copies. The Huffman tables ahead of the scan stay in force, so
    // the copies need none of their own.
    for (int i = 4; i < scans; ++i) result += scan;
    result += QByteArray("\xff\xd9", 2);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(result);
}

struct Files {
    // Lives as long as the static Files object, so the default folder is removed only at exit,
    // after the benchmarks.
    QTemporaryDir temporary;
    std::string folder;
    std::string path(const char* name) const { return folder + "/" + name; }
    Files() {
        folder = benchFolder.empty() ? temporary.path().toStdString() : benchFolder;
        encode(path("colour.jpg"), Kind::Progressive, photoRow);
        encode(path("grey.jpg"), Kind::ProgressiveGrey, photoRow);
        encode(path("scans.jpg"), Kind::ManyScans, skyRow);
        repeatLastScan(path("scans.jpg"), 400);
    }
    static inline std::string benchFolder;
};

Files& files() {
    static Files f;
    return f;
}

void open(benchmark::State& state, const char* name, bool refused) {
    // Asking for the path outside the loop keeps the writing of the files out of the measured
    // time.
    const QString path = QString::fromStdString(files().path(name));
    for (auto _ : state) {
        try {
            benchmark::DoNotOptimize(doodle::readPicture(path));
            // With refused set, a successful open is the failure and a PictureError the expected
            // result; otherwise it is the other way round.
            if (refused) state.SkipWithError("the file of many scans was opened");
        } catch (const doodle::PictureError& e) {
            if (!refused) state.SkipWithError(e.what());
        }
    }
}

void djpeg(benchmark::State& state, const char* name) {
    const std::vector<std::string> argv = {"djpeg", "-outfile", "/dev/null", files().path(name)};
    for (auto _ : state)
        if (!bench::runProgram(argv)) state.SkipWithError("djpeg did not run (scripts/install-deps --bench)");
}

void OpenColour(benchmark::State& state) { open(state, "colour.jpg", false); }
void DjpegColour(benchmark::State& state) { djpeg(state, "colour.jpg"); }
void OpenGrey(benchmark::State& state) { open(state, "grey.jpg", false); }
void DjpegGrey(benchmark::State& state) { djpeg(state, "grey.jpg"); }
void Open400Scans(benchmark::State& state) { open(state, "scans.jpg", true); }

void registerBenchmarks() {
    const std::pair<const char*, void (*)(benchmark::State&)> cases[] = {
        {"OpenColour", OpenColour}, {"DjpegColour", DjpegColour},   {"OpenGrey", OpenGrey},
        {"DjpegGrey", DjpegGrey},   {"Open400Scans", Open400Scans},
    };
    // Each repetition opens the file once, and three repetitions give the median that main reads.
    // Real time is needed because djpeg works in a child process, whose processor time isn't
    // counted as this one's.
    for (const auto& [name, function] : cases)
        benchmark::RegisterBenchmark(name, function)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(1)
            ->Repetitions(3)
            ->ReportAggregatesOnly(true);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Initialize has already taken the benchmark library's own flags out of argv, so what remains
    // first is the folder.
    if (argc > 1) Files::benchFolder = argv[1];
    registerBenchmarks();
    bench::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("OpenColour", "DjpegColour", 1.5);
    reporter.printRatio("OpenGrey", "DjpegGrey", 1.5);
    // A filter on the command line can leave this benchmark out, so its median is looked up before
    // use.
    if (auto t = reporter.medians.find("Open400Scans"); t != reporter.medians.end())
        std::printf("Open400Scans refused after %.0f ms (aim <= 2000: %s)\n", t->second,
                    t->second <= 2000 ? "met" : "NOT met");
    benchmark::Shutdown();
    return 0;
}
