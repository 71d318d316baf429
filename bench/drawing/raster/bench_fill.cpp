// Filling a whole 8000 x 6000 picture with the flood fill, against one pass over the picture's
// bytes in the same run: a memset of them and a copy of them. Aim: the fill at most 3 x the pass.
// Also the fill of the same picture's surface with a hatched brush, and of a picture of
// vertical stripes (many short runs) for a feel of the search's cost per run.
#include "Canvas.h"

#include "peer_ratio.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace doodle {
namespace {

constexpr int pictureWidth = 8000, pictureHeight = 6000;
constexpr std::size_t pictureBytes = std::size_t(pictureWidth) * pictureHeight * Bitmap::bytesPerPixel;

// Each round fills the whole picture with the other colour, so every round fills all of it.
void wholePictureFill(benchmark::State& state) {
    Bitmap picture(pictureWidth, pictureHeight);
    Canvas canvas(picture);
    bool red = false;
    for (auto _ : state) {
        red = !red;
        canvas.setBrush({red ? colours::red : colours::white, BrushStyle::bsSolid});
        canvas.floodFill(pictureWidth / 2, pictureHeight / 2);
        benchmark::DoNotOptimize(picture.row(0));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(pictureBytes));
}

// Each round starts from a white picture again (not timed).
void wholePictureHatchedFill(benchmark::State& state) {
    Bitmap picture(pictureWidth, pictureHeight);
    Canvas canvas(picture);
    canvas.setBrush({colours::red, BrushStyle::bsCross});
    for (auto _ : state) {
        state.PauseTiming();
        picture.fill(colours::white);
        state.ResumeTiming();
        canvas.floodFill(pictureWidth / 2, pictureHeight / 2);
        benchmark::ClobberMemory();
    }
}

void stripedPictureFill(benchmark::State& state) {
    Bitmap picture(pictureWidth, pictureHeight);
    Canvas canvas(picture);
    canvas.setBrush({colours::black, BrushStyle::bsSolid});
    for (int x = 4; x < pictureWidth; x += 8) canvas.fillRect({x, 1, x + 1, pictureHeight});
    bool red = false;
    for (auto _ : state) {
        red = !red;
        canvas.setBrush({red ? colours::red : colours::white, BrushStyle::bsSolid});
        canvas.floodFill(0, 0);
        benchmark::ClobberMemory();
    }
}

void memsetPass(benchmark::State& state) {
    Bitmap picture(pictureWidth, pictureHeight);
    int value = 0;
    for (auto _ : state) {
        std::memset(picture.row(0), value ^= 0xFF, pictureBytes);
        benchmark::DoNotOptimize(picture.row(0));
        benchmark::ClobberMemory();
    }
}

void copyPass(benchmark::State& state) {
    const Bitmap from(pictureWidth, pictureHeight, colours::red);
    Bitmap to(pictureWidth, pictureHeight);
    for (auto _ : state) {
        std::memcpy(to.row(0), from.row(0), pictureBytes);
        benchmark::DoNotOptimize(to.row(0));
        benchmark::ClobberMemory();
    }
}

}  // namespace
}  // namespace doodle

int main(int argc, char** argv) {
    using namespace doodle;
    for (auto [name, routine] :
         {std::pair{"fill/whole", &wholePictureFill}, std::pair{"fill/wholeHatched", &wholePictureHatchedFill},
          std::pair{"fill/stripes8", &stripedPictureFill}, std::pair{"pass/memset", &memsetPass},
          std::pair{"pass/copy", &copyPass}})
        benchmark::RegisterBenchmark(name, routine)->Unit(benchmark::kMillisecond)->UseRealTime();
    bench::registerMemoryLimit();  // the fill reads every byte once: the read rate bounds it
    // The last column: the share of the core's copy rate the fill reaches over the picture's
    // bytes read once and written once.
    return bench::runAndCompare(
        argc, argv,
        {{"whole 8000x6000 fill / memset of its bytes (aim <= 3)", "fill/whole", "pass/memset", 2.0 * pictureBytes},
         {"whole 8000x6000 fill / copy of its bytes", "fill/whole", "pass/copy"},
         {"hatched whole fill / memset", "fill/wholeHatched", "pass/memset"},
         {"fill of 8-pixel stripes / memset", "fill/stripes8", "pass/memset"}});
}
