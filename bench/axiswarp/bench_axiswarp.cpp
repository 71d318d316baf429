// axiswarp warping a 2048 x 2048 double picture and a 2048 x 2048 x 3 uint8 picture through a
// smooth map, with nearest neighbour, the triangle kernel {1, [1 0]} (bilinear) and a sampled
// cubic of half-width 2 (Keys, a = -0.5, 1001 samples), under "fill" and "symmetric". Peers in
// the same run: OpenCV remap on one thread (INTER_NEAREST / LINEAR / CUBIC, BORDER_CONSTANT /
// REFLECT, on the same map), and scipy.ndimage.map_coordinates (order 0 / 1 / 3) through
// /usr/bin/python3. Prints output pixels per second, then ours / peer for each case.
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host_runtime.h"
#include "pak.h"
#include "peer_ratio.h"
#include "peer_run.h"
#include "warp_problem.h"

namespace {

using namespace warpbench;
using pak::ArrayPtr;

// Position in this list is the kernel number used throughout: kernelFor builds the matching
// kernel, OpenCv indexes its interpolation flags with it, and main loops over 0 to 2. A change of
// order has to be made in all of them.
const char* const KERNELS[] = {"nearest", "bilinear", "cubic"};
// These strings serve both as part of the case name and as the padmethod value handed to axiswarp,
// and their order matches the border list in OpenCv.
const char* const PADS[] = {"fill", "symmetric"};

ArrayPtr row(const std::vector<double>& v) { return pak::makeArray<double>({1, static_cast<int32_t>(v.size())}, v); }

// Makes a 1 x 1 struct with one field, or two when name2 is given. release() gives up this side's
// ownership of each value as it goes into the struct, so the struct is the only thing the caller
// keeps.
ArrayPtr structOf(const char* name, ArrayPtr value, const char* name2 = nullptr, ArrayPtr value2 = nullptr) {
    const char* names[] = {name, name2};
    const int32_t dims[2] = {1, 1};
    ArrayPtr s(qlCreateStructArray(2, dims, name2 ? 2 : 1, names));
    qlSetField(s.get(), 0, name, value.release());
    if (name2) qlSetField(s.get(), 0, name2, value2.release());
    return s;
}

// Kernel 0 is an empty 0 x 0 array. The others are a cell of half-width and samples: kernel 1
// gives {1, [1 0]}, weight 1 at distance 0 falling to 0 at distance 1; kernel 2 gives {2, 1001
// samples}, which are 2 / 1000 = 0.002 apart.
ArrayPtr kernelFor(int kernel) {
    if (kernel == 0) return pak::makeArray<double>({0, 0});
    std::vector<ArrayPtr> parts;
    parts.push_back(pak::makeScalar(kernel == 1 ? 1 : 2));
    parts.push_back(kernel == 1 ? row({1, 0}) : row(keysCubic(1001)));
    return pak::makeCell(std::move(parts));
}

struct Pictures {
    ArrayPtr gray, colour, map;                     // ours: column-major, colour planes one after another
    cv::Mat grayCv, colourCv, mapRows, mapColumns;  // OpenCV: the same pixels, colour interleaved
};

// OpenCV's (y, x) is our (column, row): the same bytes read row-major.
const Pictures& pictures() {
    static const Pictures p = [] {
        Pictures q;
        std::vector<double> gray(PIXELS);
        std::vector<uint8_t> colour(3 * PIXELS);
        uint32_t state = 7;
        for (size_t k = 0; k < PIXELS; ++k) {
            const double i = static_cast<double>(k % SIDE), j = static_cast<double>(k / SIDE);
            state = state * 1664525u + 1013904223u;
            gray[k] = 100 * std::sin(i / 13) * std::cos(j / 17) + (state >> 28);
            for (int c = 0; c < 3; ++c)
                colour[c * PIXELS + k] = static_cast<uint8_t>((k * (c + 3) + (state >> 27)) & 255);
        }
        q.gray = pak::makeArray<double>({SIDE, SIDE}, gray);
        q.colour = pak::makeArray<uint8_t>({SIDE, SIDE, 3}, colour);
        q.grayCv = cv::Mat(SIDE, SIDE, CV_64F, qlGetData(q.gray.get()));
        std::vector<cv::Mat> planes;
        for (int c = 0; c < 3; ++c) planes.emplace_back(SIDE, SIDE, CV_8U, colour.data() + c * PIXELS);
        cv::merge(planes, q.colourCv);
        std::vector<double> map(2 * PIXELS);
        q.mapRows.create(SIDE, SIDE, CV_32F);
        q.mapColumns.create(SIDE, SIDE, CV_32F);
        for (int32_t j = 0; j < SIDE; ++j)
            for (int32_t i = 0; i < SIDE; ++i) {
                double r, c;
                sourcePoint(i, j, r, c);
                map[i + static_cast<size_t>(j) * SIDE] = r + 1;
                map[PIXELS + i + static_cast<size_t>(j) * SIDE] = c + 1;
                q.mapRows.at<float>(j, i) = static_cast<float>(r);
                q.mapColumns.at<float>(j, i) = static_cast<float>(c);
            }
        q.map = pak::makeArray<double>({SIDE, SIDE, 2}, map);
        return q;
    }();
    return p;
}

void Ours(benchmark::State& state, bool colour, int kernel, int pad) {
    const Pictures& p = pictures();
    ArrayPtr axes = row({1, 2});
    ArrayPtr sizeA = colour ? row({SIDE, SIDE, 3}) : row({SIDE, SIDE});
    ArrayPtr fill = pak::makeScalar(0);
    ArrayPtr r = structOf("rdata", structOf("K", kernelFor(kernel)), "padmethod", pak::makeString(PADS[pad]));
    const qlArray* a = colour ? p.colour.get() : p.gray.get();
    for (auto _ : state) {
        pak::CallResult result = pak::call(
            "axiswarp", {a, p.map.get(), axes.get(), axes.get(), sizeA.get(), sizeA.get(), fill.get(), r.get()});
        if (!result.ok) state.SkipWithError(result.message.c_str());
        benchmark::DoNotOptimize(result.outputs);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * PIXELS));
}

void OpenCv(benchmark::State& state, bool colour, int kernel, int pad) {
    cv::setNumThreads(1);
    const Pictures& p = pictures();
    const int interpolation[] = {cv::INTER_NEAREST, cv::INTER_LINEAR, cv::INTER_CUBIC};
    const int border[] = {cv::BORDER_CONSTANT, cv::BORDER_REFLECT};
    // remap allocates this on the first pass and, as size and type stay the same, writes into the
    // same memory afterwards.
    cv::Mat out;
    for (auto _ : state) {
        // remap takes x before y. A Mat's x runs along our rows, so mapRows goes first.
        cv::remap(colour ? p.colourCv : p.grayCv, out, p.mapRows, p.mapColumns, interpolation[kernel], border[pad]);
        benchmark::DoNotOptimize(out.data);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * PIXELS));
}

// Gives, for example, "uint8x3/cubic/symmetric". main looks up SciPy's rates by the same text, so
// the names the peer script prints have to match it exactly.
std::string caseName(bool colour, int kernel, int pad) {
    return std::string(colour ? "uint8x3" : "double") + "/" + KERNELS[kernel] + "/" + PADS[pad];
}

}  // namespace

int main(int argc, char** argv) {
    pak::setThreadCount(1);  // the one-thread table; bench_scaling has the others
    // SciPy first, so its figures are at hand for the comparisons; the same run all the same.
    const std::map<std::string, double> scipy = bench::runPeer(BENCH_SOURCE_DIR "/peer_scipy.py", "--rates");
    std::vector<bench::Comparison> rows;
    for (bool colour : {false, true})
        for (int kernel = 0; kernel < 3; ++kernel)
            for (int pad = 0; pad < 2; ++pad) {
                const std::string name = caseName(colour, kernel, pad);
                benchmark::RegisterBenchmark(("ours/" + name).c_str(), Ours, colour, kernel, pad)
                    ->Unit(benchmark::kMillisecond);
                benchmark::RegisterBenchmark(("opencv/" + name).c_str(), OpenCv, colour, kernel, pad)
                    ->Unit(benchmark::kMillisecond);
                rows.push_back({name + " (OpenCV remap)", "ours/" + name, "opencv/" + name});
                const double rate = bench::figure(scipy, name);  // output pixels per second
                rows.push_back(
                    {name + " (SciPy map_coordinates)", "ours/" + name, "", 0, rate > 0 ? PIXELS / rate : 0});
            }
    pictures();
    return bench::runAndCompare(argc, argv, rows);
}
