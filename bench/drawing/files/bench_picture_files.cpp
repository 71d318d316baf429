// Open and save of a 4000 x 3000 picture as JPEG and BMP, beside libjpeg-turbo's cjpeg and
// djpeg at the same settings on the same image. Prints the ratios at the end.
#include <benchmark/benchmark.h>

#include "PictureFiles.h"
#include "peer_program.h"

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

// Gradients, waves and a little noise: compresses like a photograph rather than a flat fill.
QImage photoLike() {
    QImage image(kWidth, kHeight, QImage::Format_RGB888);
    unsigned state = 1;
    for (int y = 0; y < kHeight; ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < kWidth; ++x) {
            state = state * 1103515245u + 12345u;
            const int noise = static_cast<int>((state >> 16) & 15) - 8;
            const double wave = 60.0 * std::sin(x / 37.0) * std::cos(y / 53.0);
            row[3 * x] = static_cast<uchar>(std::clamp(x * 200 / kWidth + 30 + noise + static_cast<int>(wave), 0, 255));
            row[3 * x + 1] = static_cast<uchar>(std::clamp(y * 200 / kHeight + 20 + noise, 0, 255));
            row[3 * x + 2] = static_cast<uchar>(std::clamp(128 + static_cast<int>(wave) - noise, 0, 255));
        }
    }
    return image;
}

void writePpm(const QImage& rgb, const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return;
    file.write(QString("P6\n%1 %2\n255\n").arg(rgb.width()).arg(rgb.height()).toLatin1());
    for (int y = 0; y < rgb.height(); ++y)
        file.write(reinterpret_cast<const char*>(rgb.constScanLine(y)), rgb.width() * 3);
}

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

Fixture& fixture() {
    static Fixture f;
    return f;
}

void setBytes(benchmark::State& state) {
    state.SetBytesProcessed(state.iterations() * int64_t{kWidth} * kHeight * 3);
}

void OpenJpeg(benchmark::State& state) {
    const QString path = QString::fromStdString(fixture().file("in.jpg"));
    for (auto _ : state) benchmark::DoNotOptimize(doodle::readPicture(path));
    setBytes(state);
}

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

void CjpegFloat(benchmark::State& state) {
    const std::vector<std::string> argv = {"cjpeg", "-quality", "90", "-baseline", "-dct", "float",
                                           "-outfile", fixture().file("peer.jpg"), fixture().file("in.ppm")};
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
    reporter.printRatio("OpenJpeg", "DjpegFloat");
    reporter.printRatio("SaveJpeg", "CjpegFloat");
    benchmark::Shutdown();
    return 0;
}
