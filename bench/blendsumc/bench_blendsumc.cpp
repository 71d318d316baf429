// blendsumc on 4096 x 4096 images against OpenCV's addWeighted (one thread) on the same data in
// the same run, for two images of several class pairs, with weights that are multiples of a
// power of two (0.5, 0.5 + 0.25: the integer routine for 8- and 16-bit inputs) and with weights
// that are not (0.3, 0.7 + 0.1); eight images against the memory limit alone. The module's
// figures are whole calls, result creation included; "kernel" rows run the routine the module
// picks on a result made beforehand.
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>

#include <cstdint>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "pak.h"
#include "peer_ratio.h"
#include "peer_run.h"
#include "weighted_sum.h"
#include "weighted_sum_fixed.h"
#include "weighted_sum_vector.h"

namespace {

// Times blendsumc calls in this process beside OpenCV's addWeighted, and beside NumPy figures from
// a separate script. The cases take their pixels from one cache per class, so module, kernel and
// OpenCV rows read equal values. Names tie registration to reporting: addPair and addMany register
// a benchmark and push a row with the same name onto the shared comparisons list. main sets the
// thread counts, registers the cases, and only then hands that list to runAndCompare.
constexpr int32_t SIDE = 4096;
constexpr size_t PIXELS = static_cast<size_t>(SIDE) * SIDE;

// The value serves both as a single-channel Mat type and as addWeighted's output depth. A type
// without its own branch falls through to CV_64F, so a new class needs a branch here and in
// className.
template <typename T>
constexpr int cvDepth() {
    if constexpr (std::is_same_v<T, uint8_t>) return CV_8U;
    else if constexpr (std::is_same_v<T, int16_t>) return CV_16S;
    else if constexpr (std::is_same_v<T, float>) return CV_32F;
    else return CV_64F;
}

template <typename T>
const char* className() {
    if constexpr (std::is_same_v<T, uint8_t>) return "uint8";
    else if constexpr (std::is_same_v<T, int16_t>) return "int16";
    else if constexpr (std::is_same_v<T, float>) return "single";
    else return "double";
}

struct Weights {
    const char* name;
    double w0, w1, offset;
};
// 0.5 and 0.25 are exact in binary; 0.3, 0.7 and 0.1 are not. Both weight pairs sum to 1, so
// pixels up to 255 give at most about 255.25.
const Weights DYADIC{"w 0.5 0.5 + 0.25", 0.5, 0.5, 0.25};
const Weights GENERAL{"w 0.3 0.7 + 0.1", 0.3, 0.7, 0.1};

// Images made once per class and count, and kept for the whole run.
template <typename T>
const std::vector<pak::ArrayPtr>& images(int count) {
    // The static belongs to the instantiation, so there is one map per class. Map references
    // survive later insertions, so the list for 2 images stays valid when the one for 8 is made.
    static std::map<int, std::vector<pak::ArrayPtr>> made;
    std::vector<pak::ArrayPtr>& list = made[count];
    if (list.empty()) {
        uint32_t state = 11;
        for (int j = 0; j < count; ++j) {
            pak::ArrayPtr a = pak::makeNumeric(pak::classOf<T>(), {SIDE, SIDE});
            T* data = static_cast<T*>(qlGetData(a.get()));
            for (size_t k = 0; k < PIXELS; ++k) {
                state = state * 1664525u + 1013904223u;
                // The top eight bits give 0 to 255, which fits every class used here. The first
                // state is 11 * 1664525 + 1013904223 = 1032213998, and shifting it right by 24
                // gives 61.
                data[k] = static_cast<T>(state >> 24);
            }
            list.push_back(std::move(a));
        }
    }
    return list;
}

pak::ArrayPtr cellOf(const std::vector<pak::ArrayPtr>& arrays) {
    std::vector<pak::ArrayPtr> copies;
    for (const pak::ArrayPtr& a : arrays) copies.push_back(pak::ArrayPtr(qlDuplicateArray(a.get())));
    return pak::makeCell(std::move(copies));
}

// Returns the weights, then the offset as the last element, which Kernel relies on. Only two
// images use w0 and w1: 8 images with DYADIC give eight times 0.125, then 0.25.
std::vector<double> scalarsFor(int count, const Weights& w) {
    std::vector<double> s;
    for (int j = 0; j < count; ++j) s.push_back(count == 2 ? (j == 0 ? w.w0 : w.w1) : 1.0 / count);
    s.push_back(w.offset);
    return s;
}

template <typename In>
void Module(benchmark::State& state, int count, Weights w, std::string outputClass) {
    pak::ArrayPtr cell = cellOf(images<In>(count));
    const std::vector<double> s = scalarsFor(count, w);
    pak::ArrayPtr scalars = pak::makeArray<double>({1, static_cast<int32_t>(s.size())}, s);
    pak::ArrayPtr name = pak::makeString(outputClass);
    for (auto _ : state) {
        pak::CallResult r = pak::call("blendsumc", {cell.get(), scalars.get(), name.get()});
        if (!r.ok) state.SkipWithError(r.message.c_str());
        benchmark::DoNotOptimize(r);
    }
}

// The routine the module would pick, into a result made once.
template <typename In, typename Out>
void Kernel(benchmark::State& state, int count, Weights w) {
    const std::vector<pak::ArrayPtr>& list = images<In>(count);
    std::vector<const void*> blocks;
    for (const pak::ArrayPtr& a : list) blocks.push_back(qlGetData(a.get()));
    const std::vector<double> s = scalarsFor(count, w);
    // s.back() is the offset, behind the count weights. The pointers lead into s and blocks, so
    // both must outlive the loop. PIXELS is 16777216 and fits int32_t.
    const blendsumc::SumTerms terms{s.data(), s.back(), blocks.data(), count, static_cast<int32_t>(PIXELS)};
    std::vector<Out> out(PIXELS);
    // Chosen once, outside the timing; an empty result sends the loop to the general routine.
    const auto fixedPoint = blendsumc::fixedPointTerms<In>(terms);
    for (auto _ : state) {
        if (fixedPoint) blendsumc::sumFixedPointAvx2<In, Out>(terms, *fixedPoint, out.data());
        else blendsumc::sumAvx2<In, Out>(terms, out.data());
        benchmark::DoNotOptimize(out.data());
    }
}

// The Mats wrap the cached images without a copy. Reading column-major data as rows is harmless
// because the sum works element by element. OpenCV allocates out in the first iteration and then
// reuses it.
template <typename In, typename Out>
void AddWeighted(benchmark::State& state, Weights w) {
    const std::vector<pak::ArrayPtr>& list = images<In>(2);
    const cv::Mat a(SIDE, SIDE, cvDepth<In>(), qlGetData(list[0].get()));
    const cv::Mat b(SIDE, SIDE, cvDepth<In>(), qlGetData(list[1].get()));
    cv::Mat out;
    for (auto _ : state) {
        cv::addWeighted(a, w.w0, b, w.w1, w.offset, out, cvDepth<Out>());
        benchmark::DoNotOptimize(out.data);
    }
}

std::vector<bench::Comparison> comparisons;

template <typename In, typename Out>
void addPair(const Weights& w) {
    const std::string label = std::string(className<In>()) + "->" + className<Out>() + ", 2 images, " + w.name;
    const std::string ours = "blendsumc/" + label, kernel = "kernel/" + label, peer = "addWeighted/" + label;
    benchmark::RegisterBenchmark(ours.c_str(), Module<In>, 2, w, std::string(className<Out>()))
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark(peer.c_str(), AddWeighted<In, Out>, w)->Unit(benchmark::kMillisecond)->UseRealTime();
    // Bytes read and written per call: uint8 to uint8 moves 3 bytes a pixel, 48 MiB in all; double
    // to double moves 24, or 384 MiB.
    const double moved = static_cast<double>(PIXELS) * (2 * sizeof(In) + sizeof(Out));
    comparisons.push_back({label, ours, peer, moved});
    if (sizeof(Out) == 8) {  // 128 MiB results: the whole call against the kernel alone
        benchmark::RegisterBenchmark(kernel.c_str(), Kernel<In, Out>, 2, w)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        comparisons.push_back({label + " (call / kernel)", ours, kernel, 0});
    }
}

// NumPy's name of a class, as the peer script prints it.
template <typename T>
std::string numpyName() {
    return std::is_same_v<T, double> ? "float64" : className<T>();
}

template <typename In, typename Out>
void addMany(int count, const std::map<std::string, double>& numpy) {
    const std::string label = std::string(className<In>()) + "->" + className<Out>() + ", " + std::to_string(count) +
                              " images, w 1/" + std::to_string(count) + " + 0.25";
    const std::string ours = "blendsumc/" + label;
    benchmark::RegisterBenchmark(ours.c_str(), Module<In>, count, DYADIC, std::string(className<Out>()))
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    // Must match the script's key, such as numpy_float64_float64_8_ms. That figure is in
    // milliseconds, hence the division by 1e3 to get seconds.
    const std::string peer = "numpy_" + numpyName<In>() + "_" + numpyName<Out>() + "_" + std::to_string(count) + "_ms";
    comparisons.push_back({label + " (NumPy)", ours, "",
                           static_cast<double>(PIXELS) * (count * sizeof(In) + sizeof(Out)),
                           bench::figure(numpy, peer) / 1e3});
}

}  // namespace

int main(int argc, char** argv) {
    pak::setThreadCount(1);  // the one-thread table; bench_scaling has the others
    cv::setNumThreads(1);
    bench::registerMemoryLimit();
    for (const Weights& w : {DYADIC, GENERAL}) {
        addPair<uint8_t, uint8_t>(w);
        addPair<uint8_t, double>(w);
        addPair<int16_t, int16_t>(w);
        addPair<float, float>(w);
        addPair<double, double>(w);
    }
    // Fetched before addMany, which looks up its figures here, and before the benchmarks start
    // running.
    const std::map<std::string, double> numpy = bench::runPeer(NUMPY_PEER);
    addMany<uint8_t, uint8_t>(8, numpy);
    addMany<double, double>(8, numpy);
    return bench::runAndCompare(argc, argv, comparisons);
}
