// Open and save of a 4000 x 3000 picture as JPEG and BMP, beside libjpeg-turbo's cjpeg and
// djpeg at the same settings on the same image. Prints the ratios at the end.
#include <benchmark/benchmark.h>

#include "PictureFiles.h"
#include "peer_program.h"
#include "photo_like.h"

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Times doodle's readPicture and writePicture on JPEG and BMP files, with djpeg and cjpeg run as
// separate programs for the JPEG cases. All cases share one lazily built fixture, which holds the
// picture in memory and its encoded copies in a temporary directory. The BENCHMARK macros register
// the cases before main starts; main runs them through a MedianReporter and then asks it for the
// two JPEG ratios. The BMP cases have no peer.
constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

QImage photoLike() {
    QImage image(kWidth, kHeight, QImage::Format_RGB888);
    for (int y = 0; y < kHeight; ++y) bench::photoLikeRow(y, kWidth, kHeight, image.scanLine(y));
    return image;
}

// Expects Format_RGB888. Rows are written one by one because QImage pads lines to 4 bytes and PPM
// has no padding. For 4000 x 3000 the header takes 17 bytes and the pixels 36000000.
void writePpm(const QImage& rgb, const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return;
    file.write(QString("P6\n%1 %2\n255\n").arg(rgb.width()).arg(rgb.height()).toLatin1());
    for (int y = 0; y < rgb.height(); ++y)
        file.write(reinterpret_cast<const char*>(rgb.constScanLine(y)), rgb.width() * 3);
}

// dir and picture are initialised before the constructor body, which needs both. QTemporaryDir
// deletes its directory when destroyed, taking the outputs of the save cases with it.
struct Fixture {
    QTemporaryDir dir;
    QImage picture = photoLike();
    std::string file(const char* name) const { return dir.filePath(name).toStdString(); }
    Fixture() {
        writePpm(picture, dir.filePath("in.ppm"));
        doodle::writePicture(picture, dir.filePath("in.jpg"));
        doodle::writePicture(picture, dir.filePath("in.bmp"));
    }
};

// Built on the first call. The benchmarks call this before their loops, so making the input files
// is not timed.
Fixture& fixture() {
    static Fixture f;
    return f;
}

// Counts uncompressed pixels, 36000000 bytes per iteration, so JPEG and BMP rates share one scale
// whatever the file size.
void setBytes(benchmark::State& state) { state.SetBytesProcessed(state.iterations() * int64_t{kWidth} * kHeight * 3); }

void OpenJpeg(benchmark::State& state) {
    const QString path = QString::fromStdString(fixture().file("in.jpg"));
    for (auto _ : state) benchmark::DoNotOptimize(doodle::readPicture(path));
    setBytes(state);
}

// Decodes the same in.jpg as OpenJpeg, but the time also includes starting the program.
void DjpegFloat(benchmark::State& state) {
    const std::vector<std::string> argv = {"djpeg", "-dct", "float", "-outfile", "/dev/null", fixture().file("in.jpg")};
    for (auto _ : state)
        if (!bench::runProgram(argv)) state.SkipWithError("djpeg did not run (scripts/install-deps --bench)");
    setBytes(state);
}

void SaveJpeg(benchmark::State& state) {
    const QString path = QString::fromStdString(fixture().file("out.jpg"));
    for (auto _ : state) doodle::writePicture(fixture().picture, path);
    setBytes(state);
}

// Reads its pixels from in.ppm, whereas SaveJpeg encodes the picture already in memory, so file
// reading and program start are part of this time.
void CjpegFloat(benchmark::State& state) {
    const std::vector<std::string> argv = {"cjpeg",
                                           "-quality",
                                           "90",
                                           "-baseline",
                                           "-dct",
                                           "float",
                                           "-outfile",
                                           fixture().file("peer.jpg"),
                                           fixture().file("in.ppm")};
    for (auto _ : state)
        if (!bench::runProgram(argv)) state.SkipWithError("cjpeg did not run (scripts/install-deps --bench)");
    setBytes(state);
}

void OpenBmp(benchmark::State& state) {
    const QString path = QString::fromStdString(fixture().file("in.bmp"));
    for (auto _ : state) benchmark::DoNotOptimize(doodle::readPicture(path));
    setBytes(state);
}

void SaveBmp(benchmark::State& state) {
    const QString path = QString::fromStdString(fixture().file("out.bmp"));
    for (auto _ : state) doodle::writePicture(fixture().picture, path);
    setBytes(state);
}

// Wall time is needed because work done in a child program does not show in this process's own CPU
// time.
BENCHMARK(OpenJpeg)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(DjpegFloat)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(SaveJpeg)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(CjpegFloat)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(OpenBmp)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(SaveBmp)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    bench::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The names must match the registered functions, and the ratios can only be printed once the
    // run has filled the reporter.
    reporter.printRatio("OpenJpeg", "DjpegFloat");
    reporter.printRatio("SaveJpeg", "CjpegFloat");
    benchmark::Shutdown();
    return 0;
}
