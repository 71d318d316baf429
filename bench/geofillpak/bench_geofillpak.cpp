// Reconstruction throughput on a 2048 x 2048 image and a 256 x 256 x 64 volume (uint8), for
// a marker spreading from one corner and for a mask-minus-constant marker.
// Data: mask element i = top byte of i * 2654435761 (32-bit wrap), so peer_skimage.py can
// rebuild the same arrays; for the corner marker, every 16th column is a wall open alternately
// at the last and the first row, so the value has to snake through the scans' blind spots.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "call_scope.h"
#include "neighborhood.h"
#include "pak.h"
#include "reconstruct.h"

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

// Pushes per pixel of the same reconstruction, run on the internal routine.
double pushesPerPixel(std::vector<uint8_t> I, const std::vector<uint8_t>& J, const pak::Dims& dims, int conn) {
    ql::CallScope scope;
    pak::ArrayPtr connArray = pak::makeScalar(conn);
    Neighborhood* nh = conn == 0 ? fullNeighborhood(int32_t(dims.size()))
                                 : neighborhoodFromDomain(connArray.get(), CENTER_MIDDLE_LOW);
    const int32_t nd = int32_t(dims.size());
    NeighborWalker* pre = createWalker(nh, dims.data(), nd, DROP_CENTER | DROP_FOLLOWING);
    NeighborWalker* post = createWalker(nh, dims.data(), nd, DROP_CENTER | DROP_PRECEDING);
    NeighborWalker* all = createWalker(nh, dims.data(), nd, DROP_CENTER);
    const int64_t pushes = reconstruct(I.data(), J.data(), int32_t(I.size()), all, pre, post);
    freeWalker(pre);
    freeWalker(post);
    freeWalker(all);
    freeNeighborhood(nh);
    return double(pushes) / double(I.size());
}

// conn 0: the default full neighbourhood (two inputs).
void reconstruction(benchmark::State& state, pak::Dims dims, Marker kind, int conn) {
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
    state.counters["pushes/pix"] = pushesPerPixel(I, J, dims, conn);
}

const pak::Dims IMAGE = {2048, 2048};
const pak::Dims VOLUME = {256, 256, 64};

BENCHMARK_CAPTURE(reconstruction, image_corner_default, IMAGE, FROM_CORNER, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(reconstruction, image_corner_conn4, IMAGE, FROM_CORNER, 4)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(reconstruction, image_hmax_default, IMAGE, MASK_MINUS_32, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(reconstruction, image_hmax_conn4, IMAGE, MASK_MINUS_32, 4)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(reconstruction, volume_corner_default, VOLUME, FROM_CORNER, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(reconstruction, volume_corner_conn4, VOLUME, FROM_CORNER, 4)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(reconstruction, volume_corner_conn6, VOLUME, FROM_CORNER, 6)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(reconstruction, volume_hmax_default, VOLUME, MASK_MINUS_32, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(reconstruction, volume_hmax_conn4, VOLUME, MASK_MINUS_32, 4)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(reconstruction, volume_hmax_conn6, VOLUME, MASK_MINUS_32, 6)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
