// errspread on a 4096 x 4096 RGB image with a 256-colour map, with diffusion (Qm 5, Qe 8) and
// without (Qm 5, Qe 4), in megapixels per second; and the inverse-map build alone, against an
// exhaustive nearest-colour search of the same cells.
// The peer figure (PIL's Floyd-Steinberg quantize to a fixed palette) comes from
// bench/errspread/pil_quantize.py on the same kind of image.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "invcmap.h"
#include "pak.h"

namespace {

constexpr int32_t SIDE = 4096;
constexpr int32_t COLORS = 256;

// Smooth gradients with noise, so both flat areas and edges occur.
const pak::ArrayPtr& image() {
    static const pak::ArrayPtr x = [] {
        std::mt19937 random(1);
        std::vector<uint8_t> v(static_cast<size_t>(SIDE) * SIDE * 3);
        for (int32_t ch = 0; ch < 3; ++ch)
            for (int32_t j = 0; j < SIDE; ++j)
                for (int32_t i = 0; i < SIDE; ++i) {
                    const int32_t base = ch == 0 ? i / 16 : ch == 1 ? j / 16 : (i + j) / 32;
                    const int32_t noisy = base + static_cast<int32_t>(random() % 33) - 16;
                    v[(static_cast<size_t>(ch) * SIDE + j) * SIDE + i] = static_cast<uint8_t>(std::clamp(noisy, 0, 255));
                }
        return pak::makeArray<uint8_t>({SIDE, SIDE, 3}, v);
    }();
    return x;
}

std::vector<double> randomMap() {
    std::mt19937 random(2);
    std::uniform_real_distribution<double> any(0.0, 1.0);
    std::vector<double> map(COLORS * 3);
    for (double& v : map) v = any(random);
    return map;
}

void reduce(benchmark::State& state, double qm, double qe) {
    const pak::ArrayPtr& x = image();
    pak::ArrayPtr map = pak::makeArray<double>({COLORS, 3}, randomMap());
    pak::ArrayPtr a = pak::makeScalar(qm), b = pak::makeScalar(qe);
    for (auto _ : state) {
        pak::CallResult r = pak::call("errspread", {x.get(), map.get(), a.get(), b.get()});
        if (!r.ok) state.SkipWithError(r.message.c_str());
        benchmark::DoNotOptimize(r.outputs);
    }
    const double pixels = static_cast<double>(SIDE) * SIDE;
    state.counters["Mpixel/s"] = benchmark::Counter(pixels / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ErrspreadDiffusion(benchmark::State& state) { reduce(state, 5, 8); }
void BM_ErrspreadLookupOnly(benchmark::State& state) { reduce(state, 5, 4); }

std::vector<int32_t> mapInUnits(int32_t bits) {
    std::vector<int32_t> out;
    for (double v : randomMap()) out.push_back(static_cast<int32_t>(v * ((1 << bits) - 1) + 0.5));
    return out;
}

void BM_InverseMapBuild(benchmark::State& state) {
    const int32_t qm = static_cast<int32_t>(state.range(0));
    const std::vector<int32_t> mapInt = mapInUnits(8);
    std::vector<uint32_t> distances(size_t{1} << (3 * qm));
    std::vector<int32_t> inverse(distances.size());
    for (auto _ : state) {
        buildInverseColormap(COLORS, mapInt.data(), qm, 8, distances.data(), inverse.data());
        benchmark::DoNotOptimize(inverse.data());
    }
    state.counters["cells/s"] = benchmark::Counter(static_cast<double>(inverse.size()), benchmark::Counter::kIsIterationInvariantRate);
}

// The same cells by trying every colour at every cell centre.
void BM_InverseMapExhaustive(benchmark::State& state) {
    const int32_t qm = static_cast<int32_t>(state.range(0));
    const int32_t side = 1 << qm, w = 1 << (8 - qm);
    const std::vector<int32_t> mapInt = mapInUnits(8);
    std::vector<int32_t> inverse(size_t{1} << (3 * qm));
    for (auto _ : state) {
        for (int32_t r = 0; r < side; ++r)
            for (int32_t g = 0; g < side; ++g)
                for (int32_t b = 0; b < side; ++b) {
                    const int32_t centre[3] = {2 * r + 1, 2 * g + 1, 2 * b + 1};
                    int64_t best = INT64_MAX;
                    int32_t bestColor = 0;
                    for (int32_t c = 0; c < COLORS; ++c) {
                        int64_t dist = 0;
                        for (int32_t ch = 0; ch < 3; ++ch) {
                            const int64_t diff = 2 * mapInt[c + ch * COLORS] - centre[ch] * w;
                            dist += diff * diff;
                        }
                        if (dist < best) best = dist, bestColor = c;
                    }
                    inverse[static_cast<size_t>((r * side + g) * side + b)] = bestColor;
                }
        benchmark::DoNotOptimize(inverse.data());
    }
    state.counters["cells/s"] = benchmark::Counter(static_cast<double>(inverse.size()), benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

BENCHMARK(BM_ErrspreadDiffusion)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ErrspreadLookupOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_InverseMapBuild)->Arg(5)->Arg(6)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InverseMapExhaustive)->Arg(5)->Arg(6)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
