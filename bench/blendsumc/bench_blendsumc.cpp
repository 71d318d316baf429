// blendsumc on 4096 x 4096 images (2 or 8 of them, uint8 or double), against a plain loop of
// the same sum and against memcpy of the same input bytes (the memory-bandwidth limit), in the
// same run. Counter bytes_per_second: input bytes read per second. The module returns a new
// array each call, so its figures include the fresh result pages; the plain loop reuses its own.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "pak.h"

namespace {

constexpr int32_t SIDE = 4096;
constexpr size_t PIXELS = static_cast<size_t>(SIDE) * SIDE;

struct Inputs {
    pak::ArrayPtr images, scalars;
    std::vector<const void*> blocks;
    std::vector<double> weights;
};

template <typename T>
Inputs makeInputs(int count) {
    uint32_t state = 11;  // a cheap generator: 8 x 16 M values are drawn per set-up
    std::vector<pak::ArrayPtr> items;
    Inputs in;
    for (int j = 0; j < count; ++j) {
        std::vector<T> data(PIXELS);
        for (T& x : data) {
            state = state * 1664525u + 1013904223u;
            x = static_cast<T>(state >> 24);
        }
        items.push_back(pak::makeArray<T>({SIDE, SIDE}, data));
        in.blocks.push_back(qlGetData(items.back().get()));
        in.weights.push_back(1.0 / count);
    }
    std::vector<double> scalars = in.weights;
    scalars.push_back(0.25);
    in.images = pak::makeCell(std::move(items));
    in.scalars = pak::makeArray<double>({1, static_cast<int32_t>(scalars.size())}, scalars);
    return in;
}

template <typename T>
void setInputRate(benchmark::State& state, int count) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * count * static_cast<int64_t>(PIXELS * sizeof(T)));
}

template <typename T>
void Module(benchmark::State& state, const char* outputClass) {
    const int count = static_cast<int>(state.range(0));
    Inputs in = makeInputs<T>(count);
    pak::ArrayPtr name = pak::makeString(outputClass);
    for (auto _ : state) {
        pak::CallResult r = pak::call("blendsumc", {in.images.get(), in.scalars.get(), name.get()});
        if (!r.ok) state.SkipWithError(r.message.c_str());
        benchmark::DoNotOptimize(r);
    }
    setInputRate<T>(state, count);
}

// The same sum written as simply as possible, with a saturating round for integer results,
// into a buffer that is reused or (fresh) newly taken from calloc each time, as a module result is.
template <typename T, typename Out, bool fresh>
void PlainLoop(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Inputs in = makeInputs<T>(count);
    Out* reused = fresh ? nullptr : static_cast<Out*>(std::calloc(PIXELS, sizeof(Out)));
    for (auto _ : state) {
        Out* out = fresh ? static_cast<Out*>(std::calloc(PIXELS, sizeof(Out))) : reused;
        for (size_t i = 0; i < PIXELS; ++i) {
            double s = 0.0;
            for (int j = 0; j < count; ++j) s += static_cast<const T*>(in.blocks[j])[i] * in.weights[j];
            s += 0.25;
            if constexpr (std::is_same_v<Out, double>)
                out[i] = s;
            else
                out[i] = static_cast<Out>(std::clamp(std::round(s), 0.0, 255.0));
        }
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
        if (fresh) std::free(out);
    }
    std::free(reused);
    setInputRate<T>(state, count);
}

// Reads every input byte once (and writes it once): what the memory system allows.
template <typename T>
void Memcpy(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Inputs in = makeInputs<T>(count);
    std::vector<T> scratch(PIXELS);
    for (auto _ : state) {
        for (int j = 0; j < count; ++j) std::memcpy(scratch.data(), in.blocks[j], PIXELS * sizeof(T));
        benchmark::DoNotOptimize(scratch.data());
        benchmark::ClobberMemory();
    }
    setInputRate<T>(state, count);
}

void registerAll() {
    for (int count : {2, 8}) {
        const std::string n = "/images:" + std::to_string(count);
        auto add = [&](const std::string& name, auto fn, auto... args) {
            benchmark::RegisterBenchmark((name + n).c_str(), fn, args...)->Arg(count)->Unit(benchmark::kMillisecond);
        };
        add("blendsumc/uint8->uint8", Module<uint8_t>, "uint8");
        add("plain/uint8->uint8", PlainLoop<uint8_t, uint8_t, false>);
        add("plain_fresh/uint8->uint8", PlainLoop<uint8_t, uint8_t, true>);
        add("blendsumc/uint8->double", Module<uint8_t>, "double");
        add("plain/uint8->double", PlainLoop<uint8_t, double, false>);
        add("plain_fresh/uint8->double", PlainLoop<uint8_t, double, true>);
        add("memcpy/uint8", Memcpy<uint8_t>);
        add("blendsumc/double->double", Module<double>, "double");
        add("plain/double->double", PlainLoop<double, double, false>);
        add("plain_fresh/double->double", PlainLoop<double, double, true>);
        add("memcpy/double", Memcpy<double>);
    }
}

}  // namespace

int main(int argc, char** argv) {
    registerAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
