// Reconstruction throughput on a 2048 x 2048 image and a 256 x 256 x 64 volume (uint8), for
// a marker spreading from one corner and for a mask-minus-constant marker.
// Data: mask element i = top byte of i * 2654435761 (32-bit wrap), so peer_skimage.py can
// rebuild the same arrays; for the corner marker, every 16th column is a wall open alternately
// at the last and the first row, so the value has to snake through the scans' blind spots.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include <leptonica/allheaders.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "pak.h"
#include "peer_run.h"

namespace {

enum Marker { FROM_CORNER, MASK_MINUS_32 };

std::vector<uint8_t> relief(size_t n) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = uint8_t((uint32_t(i) * 2654435761u) >> 24);
    return v;
}

void addSerpentineWalls(std::vector<uint8_t>& mask, const pak::Dims& dims) {
    const size_t rows = size_t(dims[0]), cols = size_t(dims[1]);
    mask[0] = 255;  // the corner the marker starts from
    const size_t planes = mask.size() / (rows * cols);
    for (size_t z = 0; z < planes; ++z)
        for (size_t c = 15; c < cols; c += 16) {
            const size_t gap = (c / 16) % 2 == 0 ? rows - 1 : 0;
            for (size_t r = 0; r < rows; ++r)
                if (r != gap) mask[r + rows * (c + cols * z)] = 0;
        }
}

std::vector<uint8_t> markerFor(const std::vector<uint8_t>& mask, Marker kind) {
    std::vector<uint8_t> m(mask.size(), 0);
    if (kind == FROM_CORNER) {
        m[0] = mask[0];
    } else {
        for (size_t i = 0; i < mask.size(); ++i) m[i] = mask[i] > 32 ? uint8_t(mask[i] - 32) : 0;
    }
    return m;
}

// The same reconstruction by Leptonica on an 8-bit picture whose rows are our columns (the
// 4- and 8-neighbourhoods are the same either way round). One run: copy the seed, fill it.
struct LeptonicaPeer {
    PIX* seed = nullptr;
    PIX* mask = nullptr;
    LeptonicaPeer(const std::vector<uint8_t>& I, const std::vector<uint8_t>& J, const pak::Dims& dims) {
        seed = pictureOf(I, dims);
        mask = pictureOf(J, dims);
    }
    ~LeptonicaPeer() {
        pixDestroy(&seed);
        pixDestroy(&mask);
    }
    static PIX* pictureOf(const std::vector<uint8_t>& v, const pak::Dims& dims) {
        PIX* pix = pixCreate(dims[0], dims[1], 8);
        l_uint32* data = pixGetData(pix);
        const l_int32 wpl = pixGetWpl(pix);
        for (int32_t c = 0; c < dims[1]; ++c)
            for (int32_t r = 0; r < dims[0]; ++r) l_setDataByte(data + c * wpl, r, v[size_t(r) + size_t(dims[0]) * c]);
        return pix;
    }
    void run(int conn) const {
        PIX* work = pixCopy(nullptr, seed);
        pixSeedfillGray(work, mask, conn == 4 ? 4 : 8);
        pixDestroy(&work);
    }
};

// scikit-image on the same case, through Debian's Python in this same run; 0 when unavailable.
double skimageSeconds(const std::string& caseName) {
    return bench::figure(bench::runPeer(PEER_SCRIPT, "--case " + caseName), caseName) * 1e-3;
}

template <typename Run>
double secondsPerRun(Run&& run) {
    run();
    double best = 1e30;
    for (int i = 0; i < 3; ++i) {
        const auto start = std::chrono::steady_clock::now();
        run();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

// conn 0: the default full neighbourhood (two inputs).
void reconstruction(benchmark::State& state, const char* caseName, pak::Dims dims, Marker kind, int conn) {
    size_t n = 1;
    for (int32_t s : dims) n *= size_t(s);
    std::vector<uint8_t> J = relief(n);
    if (kind == FROM_CORNER) addSerpentineWalls(J, dims);
    const std::vector<uint8_t> I = markerFor(J, kind);
    pak::ArrayPtr marker = pak::makeArray<uint8_t>(dims, I);
    pak::ArrayPtr mask = pak::makeArray<uint8_t>(dims, J);
    pak::ArrayPtr connArray = pak::makeScalar(conn);
    std::vector<const qlArray*> inputs = {marker.get(), mask.get()};
    if (conn != 0) inputs.push_back(connArray.get());
    for (auto _ : state) {
        pak::CallResult r = pak::call("geofillpak", inputs);
        if (!r.ok) {
            state.SkipWithError(r.message.c_str());
            return;
        }
        benchmark::DoNotOptimize(r.outputs);
    }
    state.counters["Mpix/s"] = benchmark::Counter(double(n) * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
    if (dims.size() == 2) {
        // ours ÷ peer in time: below 1 means faster than Leptonica.
        const LeptonicaPeer peer(I, J, dims);
        const double peerSeconds = secondsPerRun([&] { peer.run(conn); });
        const double ourSeconds = secondsPerRun([&] { benchmark::DoNotOptimize(pak::call("geofillpak", inputs)); });
        state.counters["leptonica_ms"] = peerSeconds * 1e3;
        state.counters["ours/leptonica"] = ourSeconds / peerSeconds;
        if (const double sk = skimageSeconds(caseName); sk > 0)
            state.counters["ours/skimage"] = ourSeconds / sk;
    }
}

// A connectivity far larger than the image (1001 x 1001 on 64 x 64) against the same mask cut
// to what can reach inside (127 x 127): offsets that never land inside should cost nothing,
// so the ratio stays near 1 (what is left is reading the larger mask).
void connectivityLargerThanImage(benchmark::State& state) {
    const pak::Dims dims = {64, 64};
    std::vector<uint8_t> J = relief(64 * 64);
    const std::vector<uint8_t> I = markerFor(J, MASK_MINUS_32);
    pak::ArrayPtr marker = pak::makeArray<uint8_t>(dims, I);
    pak::ArrayPtr mask = pak::makeArray<uint8_t>(dims, J);
    pak::ArrayPtr huge = pak::makeArray<double>({1001, 1001}, std::vector<double>(1001 * 1001, 1.0));
    pak::ArrayPtr cut = pak::makeArray<double>({127, 127}, std::vector<double>(127 * 127, 1.0));
    for (auto _ : state) benchmark::DoNotOptimize(pak::call("geofillpak", {marker.get(), mask.get(), huge.get()}));
    const double hugeSeconds = secondsPerRun([&] { benchmark::DoNotOptimize(pak::call("geofillpak", {marker.get(), mask.get(), huge.get()})); });
    const double cutSeconds = secondsPerRun([&] { benchmark::DoNotOptimize(pak::call("geofillpak", {marker.get(), mask.get(), cut.get()})); });
    state.counters["cut_mask_ms"] = cutSeconds * 1e3;
    state.counters["huge/cut"] = hugeSeconds / cutSeconds;
}
BENCHMARK(connectivityLargerThanImage)->Unit(benchmark::kMillisecond);

const pak::Dims IMAGE = {2048, 2048};
const pak::Dims VOLUME = {256, 256, 64};

BENCHMARK_CAPTURE(reconstruction, image_corner_default, "image_corner_default", IMAGE, FROM_CORNER, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(reconstruction, image_corner_conn4, "image_corner_conn4", IMAGE, FROM_CORNER, 4)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(reconstruction, image_hmax_default, "image_hmax_default", IMAGE, MASK_MINUS_32, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(reconstruction, image_hmax_conn4, "image_hmax_conn4", IMAGE, MASK_MINUS_32, 4)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(reconstruction, volume_corner_default, "volume_corner_default", VOLUME, FROM_CORNER, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(reconstruction, volume_corner_conn4, "volume_corner_conn4", VOLUME, FROM_CORNER, 4)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(reconstruction, volume_corner_conn6, "volume_corner_conn6", VOLUME, FROM_CORNER, 6)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(reconstruction, volume_hmax_default, "volume_hmax_default", VOLUME, MASK_MINUS_32, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(reconstruction, volume_hmax_conn4, "volume_hmax_conn4", VOLUME, MASK_MINUS_32, 4)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(reconstruction, volume_hmax_conn6, "volume_hmax_conn6", VOLUME, MASK_MINUS_32, 6)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
