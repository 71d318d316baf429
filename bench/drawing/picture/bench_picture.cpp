// The picture operations on an 8000 x 6000 picture. Flip, rotate and invert are compared with
// one copy of the picture (goal: at most twice its time), smooth halving with OpenCV's
// INTER_AREA resize on the same pixels (goal: no slower).
#include "Flip.h"
#include "Invert.h"
#include "ParallelRows.h"
#include "Rotate.h"
#include "Stretch.h"
#include "peer_ratio.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdint>

namespace {

using doodle::Bitmap;

// Times the picture operations on one shared picture of noise and reports each as a ratio to a
// reference timed in the same run. picture() builds that source once and hands it out as const;
// the in-place operations work on their own copy, the others make a new result each round.
// registerAll gives every routine a name, and main pairs those names for the comparison, so a name
// changed in one place must change in the other.
constexpr int Width = 8000;
constexpr int Height = 6000;

const Bitmap& picture() {
    static const Bitmap made = [] {
        Bitmap b(Width, Height);
        // A fixed seed gives the same pixels in every run, so timings can be compared between
        // runs.
        std::uint32_t state = 12345;
        for (int y = 0; y < Height; ++y) {
            std::uint8_t* row = b.row(y);
            for (int i = 0; i < Width * 3; ++i) {
                state = state * 1664525u + 1013904223u;
                // Takes the top byte because the low bits of such a generator repeat after short
                // periods.
                row[i] = static_cast<std::uint8_t>(state >> 24);
            }
        }
        return b;
    }();
    return made;
}

void Copy(benchmark::State& state) {
    for (auto _ : state) {
        Bitmap copy = picture();
        benchmark::DoNotOptimize(copy.row(0));
    }
}

template <void (*Operation)(Bitmap&, const doodle::Rect&)>
void InPlace(benchmark::State& state) {
    // Copied once, before timing. Each round then works on the result of the one before, so only
    // the operation itself is measured.
    Bitmap b = picture();
    for (auto _ : state) {
        Operation(b, {0, 0, Width, Height});
        benchmark::DoNotOptimize(b.row(0));
    }
}

void Rotate(benchmark::State& state) {
    const auto rotation = static_cast<doodle::Rotation>(state.range(0));
    for (auto _ : state) {
        Bitmap turned = doodle::rotated(picture(), rotation);
        benchmark::DoNotOptimize(turned.row(0));
    }
}

// range(1): the threads both sides may use (0: as many as they like).
void Stretch(benchmark::State& state) {
    const auto filter = static_cast<doodle::StretchFilter>(state.range(0));
    // A global that keeps its value after the run, so each run sets it again, 0 included.
    doodle::maxPictureThreads = static_cast<int>(state.range(1));
    for (auto _ : state) {
        Bitmap half = doodle::stretched(picture(), Width / 2, Height / 2, filter);
        benchmark::DoNotOptimize(half.row(0));
    }
}

void OpenCvArea(benchmark::State& state) {
    // 0 means no limit here, but OpenCV takes 0 as a request to run without threading; a negative
    // number restores its default.
    cv::setNumThreads(state.range(0) > 0 ? static_cast<int>(state.range(0)) : -1);
    // Wraps the picture's pixels without copying them. No row step is given, so the rows must
    // follow each other without padding, 24000 bytes apart. The const_cast is there for the
    // constructor only, as resize just reads its source.
    const cv::Mat source(Height, Width, CV_8UC3, const_cast<std::uint8_t*>(picture().row(0)));
    for (auto _ : state) {
        cv::Mat half;  // a new result each time, as ours makes one
        cv::resize(source, half, cv::Size(Width / 2, Height / 2), 0, 0, cv::INTER_AREA);
        benchmark::DoNotOptimize(half.data);
    }
}

void registerAll() {
    auto add = [](const char* name, auto function) {
        // Real time, because work spread over several threads doesn't show in the main thread's
        // processor time.
        return benchmark::RegisterBenchmark(name, function)->Unit(benchmark::kMillisecond)->UseRealTime();
    };
    add("picture/copy", Copy);
    add("picture/flipHorizontal", InPlace<doodle::flipHorizontal>);
    add("picture/flipVertical", InPlace<doodle::flipVertical>);
    add("picture/invert", InPlace<doodle::invertColours>);
    add("picture/rotate", Rotate)->Arg(0)->Arg(1)->Arg(2);
    // Arguments become part of the name: {0, 1} is the smooth filter on one thread, found by main
    // as picture/stretch/0/1.
    add("picture/stretch", Stretch)->Args({0, 0})->Args({1, 0})->Args({0, 1});
    add("opencv/resizeArea", OpenCvArea)->Arg(0)->Arg(1);
}

}  // namespace

int main(int argc, char** argv) {
    bench::registerMemoryLimit();
    registerAll();
    // The picture read once and written once: 2 x 8000 x 6000 x 3 = 288 million bytes.
    const double bytes = 2.0 * Width * Height * 3;
    return bench::runAndCompare(
        argc, argv,
        {{"flip horizontal / one copy", "picture/flipHorizontal", "picture/copy", bytes},
         {"flip vertical / one copy", "picture/flipVertical", "picture/copy", bytes},
         {"invert / one copy", "picture/invert", "picture/copy", bytes},
         {"rotate 90 / one copy", "picture/rotate/0", "picture/copy", bytes},
         {"rotate 180 / one copy", "picture/rotate/1", "picture/copy", bytes},
         {"rotate 270 / one copy", "picture/rotate/2", "picture/copy", bytes},
         {"smooth stretch to 50 % / cv::resize INTER_AREA", "picture/stretch/0/0", "opencv/resizeArea/0"},
         {"  the same, one thread each", "picture/stretch/0/1", "opencv/resizeArea/1"},
         {"nearest stretch to 50 % / cv::resize INTER_AREA", "picture/stretch/1/0", "opencv/resizeArea/0"}});
}
