// Reconstruction throughput on a 2048 x 2048 image and a 256 x 256 x 64 volume (uint8), for
// a marker spreading from one corner and for a mask-minus-constant marker.
// Data: mask element i = top byte of i * 2654435761 (32-bit wrap), so peer_skimage.py can
// rebuild the same arrays; for the corner marker, every 16th column is a wall open alternately
// at the last and the first row, so the value has to snake through the scans' blind spots.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include <leptonica/allheaders.h>

#include <string>

#include "pak.h"
#include "peer_ratio.h"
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

struct Case {
    std::string name;
    pak::Dims dims;
    Marker kind;
    int conn;  // 0: the default full neighbourhood (two inputs)
};

struct CaseData {
    std::vector<uint8_t> I, J;
};

CaseData dataFor(const Case& c) {
    size_t n = 1;
    for (int32_t s : c.dims) n *= size_t(s);
    CaseData d{{}, relief(n)};
    if (c.kind == FROM_CORNER) addSerpentineWalls(d.J, c.dims);
    d.I = markerFor(d.J, c.kind);
    return d;
}

void reconstruction(benchmark::State& state, const Case& c) {
    const CaseData d = dataFor(c);
    pak::ArrayPtr marker = pak::makeArray<uint8_t>(c.dims, d.I);
    pak::ArrayPtr mask = pak::makeArray<uint8_t>(c.dims, d.J);
    pak::ArrayPtr connArray = pak::makeScalar(c.conn);
    std::vector<const qlArray*> inputs = {marker.get(), mask.get()};
    if (c.conn != 0) inputs.push_back(connArray.get());
    for (auto _ : state) {
        pak::CallResult r = pak::call("geofillpak", inputs);
        if (!r.ok) {
            state.SkipWithError(r.message.c_str());
            return;
        }
        benchmark::DoNotOptimize(r.outputs);
    }
    state.counters["Mpix/s"] =
        benchmark::Counter(double(d.I.size()) * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
}

// One run of the peer: copy the seed, fill it.
void leptonica(benchmark::State& state, const Case& c) {
    const CaseData d = dataFor(c);
    const LeptonicaPeer peer(d.I, d.J, c.dims);
    for (auto _ : state) peer.run(c.conn);
}

// A connectivity far larger than the image (1001 x 1001 on 64 x 64) against the same mask cut
// to what can reach inside (127 x 127): offsets that never land inside should cost nothing,
// so the ratio stays near 1 (what is left is reading the larger mask).
void connectivityOnSmallImage(benchmark::State& state, int32_t side) {
    const pak::Dims dims = {64, 64};
    std::vector<uint8_t> J = relief(64 * 64);
    const std::vector<uint8_t> I = markerFor(J, MASK_MINUS_32);
    pak::ArrayPtr marker = pak::makeArray<uint8_t>(dims, I);
    pak::ArrayPtr mask = pak::makeArray<uint8_t>(dims, J);
    pak::ArrayPtr conn = pak::makeArray<double>({side, side}, std::vector<double>(size_t(side) * size_t(side), 1.0));
    for (auto _ : state) benchmark::DoNotOptimize(pak::call("geofillpak", {marker.get(), mask.get(), conn.get()}));
}

const pak::Dims IMAGE = {2048, 2048};
const pak::Dims VOLUME = {256, 256, 64};

}  // namespace

int main(int argc, char** argv) {
    const std::vector<Case> cases = {
        {"image_corner_default", IMAGE, FROM_CORNER, 0},   {"image_corner_conn4", IMAGE, FROM_CORNER, 4},
        {"image_hmax_default", IMAGE, MASK_MINUS_32, 0},   {"image_hmax_conn4", IMAGE, MASK_MINUS_32, 4},
        {"volume_corner_default", VOLUME, FROM_CORNER, 0}, {"volume_corner_conn4", VOLUME, FROM_CORNER, 4},
        {"volume_corner_conn6", VOLUME, FROM_CORNER, 6},   {"volume_hmax_default", VOLUME, MASK_MINUS_32, 0},
        {"volume_hmax_conn4", VOLUME, MASK_MINUS_32, 4},   {"volume_hmax_conn6", VOLUME, MASK_MINUS_32, 6},
    };
    std::vector<bench::Comparison> rows;
    benchmark::RegisterBenchmark("connectivity/1001x1001", connectivityOnSmallImage, 1001)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("connectivity/127x127", connectivityOnSmallImage, 127)->Unit(benchmark::kMillisecond);
    rows.push_back({"connectivity 1001 x 1001 on 64 x 64 (the same cut to 127 x 127)", "connectivity/1001x1001",
                    "connectivity/127x127"});
    for (const Case& c : cases) {
        const std::string ours = "ours/" + c.name;
        benchmark::RegisterBenchmark(ours.c_str(), reconstruction, c)->Unit(benchmark::kMillisecond);
        if (c.dims.size() != 2) {  // the peers fill pictures, which are 2-D
            rows.push_back({c.name, ours, ""});
            continue;
        }
        const std::string peer = "leptonica/" + c.name;
        benchmark::RegisterBenchmark(peer.c_str(), leptonica, c)->Unit(benchmark::kMillisecond);
        rows.push_back({c.name + " (Leptonica)", ours, peer});
        const double skimageMs = bench::figure(bench::runPeer(PEER_SCRIPT, "--case " + c.name), c.name);
        rows.push_back({c.name + " (scikit-image)", ours, "", 0, skimageMs * 1e-3});
    }
    return bench::runAndCompare(argc, argv, rows);
}
