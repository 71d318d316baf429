// errspread on a 4096 x 4096 RGB image with a 256-colour map, with diffusion (Qm 5, Qe 8) and
// without (Qm 5, Qe 4), in megapixels per second; and the inverse-map build alone, against an
// exhaustive nearest-colour search of the same cells. The peer, Pillow's quantize to a fixed
// palette with and without Floyd-Steinberg dithering, exists only in Python: after the run this
// program writes the same image and palette to a temporary folder, times Pillow on them through
// /usr/bin/python3 (bench/errspread/peer_pillow.py) and prints the ratios.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "invcmap.h"
#include "pak.h"
#include "peer_ratio.h"
#include "peer_run.h"

namespace {

// The gradients in image() are scaled to this side: 4095 / 16 and 8190 / 32 both give 255, so the
// bases just fill a byte. A larger side would leave flat, clamped areas.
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
                    v[(static_cast<size_t>(ch) * SIDE + j) * SIDE + i] =
                        static_cast<uint8_t>(std::clamp(noisy, 0, 255));
                }
        return pak::makeArray<uint8_t>({SIDE, SIDE, 3}, v);
    }();
    return x;
}

// The generator is reseeded on each call, so every caller gets the same 256 colours. Values are
// stored channel after channel: channel ch of colour c is at c + ch * COLORS.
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
        // The inputs are made before the loop and reused. The result lives inside it, so releasing
        // the result counts towards the time.
        pak::CallResult r = pak::call("errspread", {x.get(), map.get(), a.get(), b.get()});
        if (!r.ok) state.SkipWithError(r.message.c_str());
        benchmark::DoNotOptimize(r.outputs);
    }
    const double pixels = static_cast<double>(SIDE) * SIDE;
    // The counter is multiplied by the iterations and divided by the elapsed time. One iteration
    // is 16.78 megapixels, so 0.1 s per call shows as about 168.
    state.counters["Mpixel/s"] = benchmark::Counter(pixels / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ErrspreadDiffusion(benchmark::State& state) { reduce(state, 5, 8); }
void BM_ErrspreadLookupOnly(benchmark::State& state) { reduce(state, 5, 4); }

std::vector<int32_t> mapInUnits(int32_t bits) {
    std::vector<int32_t> out;
    // Adding 0.5 before the truncating cast rounds to nearest, as the values are not negative.
    // With 8 bits, 0.5 becomes 127.5 + 0.5 = 128.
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
    state.counters["cells/s"] =
        benchmark::Counter(static_cast<double>(inverse.size()), benchmark::Counter::kIsIterationInvariantRate);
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
    state.counters["cells/s"] =
        benchmark::Counter(static_cast<double>(inverse.size()), benchmark::Counter::kIsIterationInvariantRate);
}

// Pillow's times in seconds for diffusion and for the plain lookup, 0 when it could not run.
struct PillowTimes {
    double diffusion = 0, lookup = 0;
};

PillowTimes timePillow() {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("errspread-peer-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    {
        const qlArray* x = image().get();
        std::ofstream planes(folder / "planes.raw", std::ios::binary);
        planes.write(static_cast<const char*>(qlGetData(x)), static_cast<std::streamsize>(qlGetNumberOfElements(x)));
        std::ofstream palette(folder / "palette.raw", std::ios::binary);
        const std::vector<double> map = randomMap();
        for (int32_t c = 0; c < COLORS; ++c)
            for (int32_t ch = 0; ch < 3; ++ch)
                palette.put(static_cast<char>(std::lround(255.0 * map[c + ch * COLORS])));
    }
    PillowTimes times;
    const auto figures =
        bench::runPeer(std::string(BENCH_SOURCE_DIR) + "/peer_pillow.py", folder.string() + " " + std::to_string(SIDE));
    times.diffusion = bench::figure(figures, "diffusion_ms") / 1e3;
    times.lookup = bench::figure(figures, "lookup_ms") / 1e3;
    std::filesystem::remove_all(folder);
    return times;
}

// A 4000 x 3000 photo-like picture: smooth shading in three directions, edges and noise.
pak::ArrayPtr photo() {
    constexpr int32_t ROWS = 3000, COLS = 4000;
    std::mt19937 random(3);
    std::vector<uint8_t> v(static_cast<size_t>(ROWS) * COLS * 3);
    for (int32_t ch = 0; ch < 3; ++ch)
        for (int32_t j = 0; j < COLS; ++j)
            for (int32_t i = 0; i < ROWS; ++i) {
                const double shade = 128 + 90 * std::sin(0.002 * i * (ch + 1) + 0.0015 * j) * std::cos(0.001 * (i - j));
                const int32_t edge = (i / 500 + j / 700) % 2 == 0 ? 30 : -30;
                const int32_t noisy = static_cast<int32_t>(shade) + edge + static_cast<int32_t>(random() % 9) - 4;
                v[(static_cast<size_t>(ch) * COLS + j) * ROWS + i] = static_cast<uint8_t>(std::clamp(noisy, 0, 255));
            }
    return pak::makeArray<uint8_t>({ROWS, COLS, 3}, v);
}

// Peak resident memory of the process so far, in megabytes.
double peakMegabytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

// The finest inverse map (Qm = Qe = 10, 2^30 cells) against today's usual Qm = 5 on the same
// photo: the goals are at most 2 x the Qm = 5 time and at most 1 GB. Run first, so the peak
// memory it adds is its own.
void compareFinestMap() {
    const pak::ArrayPtr x = photo();
    pak::ArrayPtr map = pak::makeArray<double>({COLORS, 3}, randomMap());
    const double before = peakMegabytes();
    const auto seconds = [&](double qm, double qe) {
        pak::ArrayPtr a = pak::makeScalar(qm), b = pak::makeScalar(qe);
        double best = 1e30;
        for (int k = 0; k < 3; ++k) {
            const auto start = std::chrono::steady_clock::now();
            pak::CallResult r = pak::call("errspread", {x.get(), map.get(), a.get(), b.get()});
            best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            if (!r.ok) std::printf("errspread Qm %g Qe %g failed: %s\n", qm, qe, r.message.c_str());
        }
        return best;
    };
    const double finest = seconds(10, 10);
    const double added = peakMegabytes() - before;
    const double usual = seconds(5, 8), usualFine = seconds(5, 10);
    std::printf("4000 x 3000 photo, 256 colours: Qm 10 Qe 10 %.1f ms, Qm 5 Qe 8 %.1f ms, Qm 5 Qe 10 %.1f ms\n",
                finest * 1e3, usual * 1e3, usualFine * 1e3);
    std::printf(
        "  Qm 10 / Qm 5 (Qe 8): %.2f, Qm 10 / Qm 5 (Qe 10): %.2f (goal <= 2); Qm 10 raised the peak by %.0f MB, to "
        "%.0f MB with the photo (goal <= 1024)\n\n",
        finest / usual, finest / usualFine, added, peakMegabytes());
}

}  // namespace

BENCHMARK(BM_ErrspreadDiffusion)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ErrspreadLookupOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
// The argument is qm. Going from 5 to 6 doubles the cells along each channel and so gives eight
// times as many. The exhaustive search tries all 256 colours in each, about 8.4 million distances
// per iteration at qm 5.
BENCHMARK(BM_InverseMapBuild)->Arg(5)->Arg(6)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InverseMapExhaustive)->Arg(5)->Arg(6)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    pak::setThreadCount(1);  // the one-thread table; bench_scaling has the others
    benchmark::Initialize(&argc, argv);
    compareFinestMap();
    bench::TimeCollector times;
    benchmark::RunSpecifiedBenchmarks(&times);
    const PillowTimes pillow = timePillow();
    if (pillow.diffusion <= 0) std::printf("\n(Pillow could not be run through /usr/bin/python3.)\n");
    const std::vector<bench::Comparison> rows = {
        {"256 colours, with diffusion, against Pillow", "BM_ErrspreadDiffusion", "", 0, pillow.diffusion},
        {"256 colours, lookup only, against Pillow", "BM_ErrspreadLookupOnly", "", 0, pillow.lookup},
    };
    bench::printComparisons(times, rows);
    benchmark::Shutdown();
    return 0;
}
