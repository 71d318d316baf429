// Throughput of dilerode on a 2048 x 2048 image, called through the real module. Counters:
// MP/s (megapixels per second) and time/px. The line path's time/px must stay flat as L grows.
// peers.py runs OpenCV and SciPy on the same kind of data for comparison.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "pak.h"

namespace {

constexpr int32_t SIZE = 2048;
constexpr int64_t PIXELS = int64_t{SIZE} * SIZE;

// The same pattern peers.py builds with NumPy, so both sides work on identical pixels:
// v(r, c) = ((7919 r + 104729 c) xor (r c)) mod 256, row r, column c.
int32_t patternAt(int64_t r, int64_t c) { return static_cast<int32_t>(((7919 * r + 104729 * c) ^ (r * c)) & 255); }

template <typename T>
pak::ArrayPtr patternImage() {
    std::vector<T> v(PIXELS);
    for (int64_t c = 0; c < SIZE; ++c)
        for (int64_t r = 0; r < SIZE; ++r) v[c * SIZE + r] = static_cast<T>(patternAt(r, c));
    return pak::makeArray<T>({SIZE, SIZE}, v);
}

// Bit 0 of the pattern.
pak::ArrayPtr patternLogical() {
    std::vector<uint8_t> v(PIXELS);
    for (int64_t c = 0; c < SIZE; ++c)
        for (int64_t r = 0; r < SIZE; ++r) v[c * SIZE + r] = patternAt(r, c) & 1;
    return pak::makeLogical({SIZE, SIZE}, v);
}

// The logical image above, 32 rows to a word.
pak::ArrayPtr packedOf(const qlArray* logical) {
    const auto* bits = qlGetLogicals(logical);
    const int32_t words = SIZE / 32;
    std::vector<uint32_t> v(static_cast<size_t>(words) * SIZE, 0);
    for (int64_t c = 0; c < SIZE; ++c)
        for (int64_t r = 0; r < SIZE; ++r)
            if (bits[c * SIZE + r]) v[c * words + r / 32] |= uint32_t{1} << (r % 32);
    return pak::makeArray<uint32_t>({words, SIZE}, v);
}

pak::ArrayPtr ones(int32_t rows, int32_t columns) {
    return pak::makeArray<double>({rows, columns}, std::vector<double>(static_cast<size_t>(rows) * columns, 1.0));
}

void measure(benchmark::State& state, const std::string& method, const qlArray* image, const qlArray* mask,
             bool withM = false) {
    pak::ArrayPtr name = pak::makeString(method);
    pak::ArrayPtr height = pak::makeArray<double>(pak::dimsOf(mask));
    pak::ArrayPtr m = pak::makeScalar(SIZE);
    std::vector<const qlArray*> inputs{name.get(), image, mask, height.get()};
    if (withM) inputs.push_back(m.get());
    for (auto _ : state) {
        pak::CallResult r = pak::call("dilerode", inputs);
        if (!r.ok) {
            state.SkipWithError((r.identifier + ": " + r.message).c_str());
            return;
        }
        benchmark::DoNotOptimize(r.outputs.data());
    }
    state.counters["MP/s"] = benchmark::Counter(PIXELS / 1e6, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["time/px"] =
        benchmark::Counter(PIXELS, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

const qlArray* logicalImage() {
    static pak::ArrayPtr image = patternLogical();
    return image.get();
}

const qlArray* packedImage() {
    static pak::ArrayPtr image = packedOf(logicalImage());
    return image.get();
}

template <typename T>
const qlArray* grayImage() {
    static pak::ArrayPtr image = patternImage<T>();
    return image.get();
}

void BM_BinaryDilate3x3(benchmark::State& s) { measure(s, "dilate_binary", logicalImage(), ones(3, 3).get()); }
void BM_BinaryErode3x3(benchmark::State& s) { measure(s, "erode_binary", logicalImage(), ones(3, 3).get()); }
void BM_PackedDilate3x3(benchmark::State& s) { measure(s, "dilate_binary_packed", packedImage(), ones(3, 3).get()); }
void BM_PackedErode3x3(benchmark::State& s) {
    measure(s, "erode_binary_packed", packedImage(), ones(3, 3).get(), true);
}
void BM_FlatDilateUint8_3x3(benchmark::State& s) {
    measure(s, "dilate_gray_flat", grayImage<uint8_t>(), ones(3, 3).get());
}
void BM_FlatDilateDouble_3x3(benchmark::State& s) {
    measure(s, "dilate_gray_flat", grayImage<double>(), ones(3, 3).get());
}
void BM_FlatDilateUint8_1xL(benchmark::State& s) {
    measure(s, "dilate_gray_flat", grayImage<uint8_t>(), ones(1, static_cast<int32_t>(s.range(0))).get());
}
void BM_FlatDilateUint8_Lx1(benchmark::State& s) {
    measure(s, "dilate_gray_flat", grayImage<uint8_t>(), ones(static_cast<int32_t>(s.range(0)), 1).get());
}
void BM_FlatDilateDouble_1xL(benchmark::State& s) {
    measure(s, "dilate_gray_flat", grayImage<double>(), ones(1, static_cast<int32_t>(s.range(0))).get());
}
void BM_FlatDilateDouble_Lx1(benchmark::State& s) {
    measure(s, "dilate_gray_flat", grayImage<double>(), ones(static_cast<int32_t>(s.range(0)), 1).get());
}
void BM_NonflatDilateUint8_3x3(benchmark::State& s) {
    measure(s, "dilate_gray_nonflat", grayImage<uint8_t>(), ones(3, 3).get());
}

}  // namespace

BENCHMARK(BM_BinaryDilate3x3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BinaryErode3x3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PackedDilate3x3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PackedErode3x3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlatDilateUint8_3x3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlatDilateDouble_3x3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlatDilateUint8_1xL)->Arg(4)->Arg(15)->Arg(101)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlatDilateUint8_Lx1)->Arg(4)->Arg(15)->Arg(101)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlatDilateDouble_1xL)->Arg(15)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlatDilateDouble_Lx1)->Arg(15)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NonflatDilateUint8_3x3)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
