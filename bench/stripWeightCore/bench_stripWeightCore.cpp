// stripWeightCore on a 4096 x 4096 image down to 2048 rows (64 MiB of result), against OpenCV's
// cubic resize (one thread) along the contiguous axis of the same data, and a plain loop, in the
// same run; the whole call against the module's kernel alone on a result made beforehand.
// Counters: output elements per second.
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <random>

#include "pak.h"
#include "peer_ratio.h"
#include "weighted_column_sum.h"

namespace {

constexpr int32_t M = 4096, N = 4096, Q = 2048;

struct Data {
    pak::ArrayPtr image, weights, indices;
};

// Halving weights: output row j reads P rows centred on 2j + 0.5, clamped at the borders.
Data makeData(int32_t P, bool complex) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> value(0.0, 255.0);
    std::vector<double> re(static_cast<size_t>(M) * N), im;
    for (double& x : re) x = value(rng);
    if (complex) {
        im.resize(re.size());
        for (double& x : im) x = value(rng);
    }
    std::vector<double> w(static_cast<size_t>(P) * Q, 1.0 / P);
    std::vector<int32_t> idx(w.size());
    for (int32_t j = 0; j < Q; ++j)
        for (int32_t t = 0; t < P; ++t) idx[j * P + t] = std::clamp(2 * j - P / 2 + 1 + t, 0, M - 1);
    Data d;
    d.image = complex ? pak::makeComplex<double>({M, N}, re, im) : pak::makeArray<double>({M, N}, re);
    d.weights = pak::makeArray<double>({P, Q}, w);
    d.indices = pak::makeArray<int32_t>({P, Q}, idx);
    return d;
}

void setCounters(benchmark::State& state, bool complex) {
    const double elements = static_cast<double>(Q) * N * (complex ? 2 : 1);
    state.counters["elements/s"] = benchmark::Counter(elements, benchmark::Counter::kIsIterationInvariantRate);
}

void Module(benchmark::State& state) {
    const auto P = static_cast<int32_t>(state.range(0));
    const bool complex = state.range(1) != 0;
    Data d = makeData(P, complex);
    for (auto _ : state) {
        pak::CallResult r = pak::call("stripWeightCore", {d.image.get(), d.weights.get(), d.indices.get()});
        if (!r.ok) state.SkipWithError(r.message.c_str());
        benchmark::DoNotOptimize(r);
    }
    setCounters(state, complex);
}

void plainBlock(const double* a, double* b, const double* w, const int32_t* idx, int32_t P) {
    for (int32_t c = 0; c < N; ++c)
        for (int32_t j = 0; j < Q; ++j) {
            double s = 0.0;
            for (int32_t t = 0; t < P; ++t) s += a[static_cast<size_t>(c) * M + idx[j * P + t]] * w[j * P + t];
            b[static_cast<size_t>(c) * Q + j] = s;
        }
}

// Times `sum(source, destination, weights, indices, P)` over the real and, for complex images,
// the imaginary block, into outputs allocated once outside the timing.
template <typename Sum>
void timeInPlace(benchmark::State& state, Sum sum) {
    const auto P = static_cast<int32_t>(state.range(0));
    const bool complex = state.range(1) != 0;
    Data d = makeData(P, complex);
    std::vector<double> re(static_cast<size_t>(Q) * N), im(complex ? re.size() : 0);
    const auto* w = static_cast<const double*>(qlGetData(d.weights.get()));
    const auto* idx = static_cast<const int32_t*>(qlGetData(d.indices.get()));
    for (auto _ : state) {
        sum(static_cast<const double*>(qlGetData(d.image.get())), re.data(), w, idx, P);
        if (complex) sum(static_cast<const double*>(qlGetImagData(d.image.get())), im.data(), w, idx, P);
        benchmark::DoNotOptimize(re.data());
        benchmark::DoNotOptimize(im.data());
    }
    setCounters(state, complex);
}

void PlainLoop(benchmark::State& state) { timeInPlace(state, plainBlock); }

// The module's own kernel on a preallocated output: the call minus creating the result.
void Kernel(benchmark::State& state) {
    timeInPlace(state, [](const double* a, double* b, const double* w, const int32_t* idx, int32_t P) {
        weightedColumnSum(a, M, N, 1, b, Q, w, P, idx);
    });
}

// The same work for OpenCV: each of our columns is a row of its matrix, resized from M to Q
// samples with four-tap cubic weights.
void CubicResize(benchmark::State& state) {
    Data d = makeData(4, false);
    const cv::Mat source(N, M, CV_64F, qlGetData(d.image.get()));
    cv::Mat out;
    for (auto _ : state) {
        cv::resize(source, out, cv::Size(Q, N), 0, 0, cv::INTER_CUBIC);
        benchmark::DoNotOptimize(out.data);
    }
    setCounters(state, false);
}

}  // namespace

BENCHMARK(Kernel)
    ->ArgsProduct({{4, 16}, {0, 1}})
    ->ArgNames({"P", "complex"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(Module)
    ->ArgsProduct({{4, 16}, {0, 1}})
    ->ArgNames({"P", "complex"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(PlainLoop)->ArgsProduct({{4}, {0}})->ArgNames({"P", "complex"})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CubicResize)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    pak::setThreadCount(1);  // the one-thread table; bench_scaling has the others
    cv::setNumThreads(1);
    bench::registerMemoryLimit();
    const double moved = (static_cast<double>(M) * N + static_cast<double>(Q) * N) * sizeof(double);
    const std::vector<bench::Comparison> rows = {
        {"P = 4, whole call against cubic resize", "Module/P:4/complex:0", "CubicResize", moved},
        {"P = 4, kernel alone against cubic resize", "Kernel/P:4/complex:0", "CubicResize", moved},
        {"P = 4, whole call against the kernel alone", "Module/P:4/complex:0", "Kernel/P:4/complex:0", 0},
        {"P = 4 complex, whole call against the kernel alone", "Module/P:4/complex:1", "Kernel/P:4/complex:1", 0},
        {"P = 16, whole call against the kernel alone", "Module/P:16/complex:0", "Kernel/P:16/complex:0", 0},
        {"P = 4, plain loop against cubic resize", "PlainLoop/P:4/complex:0", "CubicResize", moved},
    };
    return bench::runAndCompare(argc, argv, rows);
}
