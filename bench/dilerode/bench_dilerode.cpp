// dilerode against its peers on one thread, 2048 x 2048, the same pixels on both sides, in one
// run: OpenCV's dilate linked in, SciPy's grey_dilation through /usr/bin/python3; ours / peer
// for each case after Google Benchmark's table (below 1: ours is faster).
// --benchmark_filter=NAME runs only some cases (for a profile of one).
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "pak.h"
#include "peer_ratio.h"
#include "peer_run.h"

namespace {

constexpr int32_t SIZE = 2048;
constexpr int64_t PIXELS = int64_t{SIZE} * SIZE;

// v(r, c) = ((7919 r + 104729 c) xor (r c)) mod 256, row r, column c; peer_scipy.py builds the same.
int32_t patternAt(int64_t r, int64_t c) { return static_cast<int32_t>(((7919 * r + 104729 * c) ^ (r * c)) & 255); }

// Column-major arrays of ours; OpenCV's row-major Mat of the same pixels.
template <typename T>
pak::ArrayPtr ourImage(int32_t modulo) {
    std::vector<T> v(PIXELS);
    for (int64_t c = 0; c < SIZE; ++c)
        for (int64_t r = 0; r < SIZE; ++r) v[c * SIZE + r] = static_cast<T>(patternAt(r, c) % modulo);
    return pak::makeArray<T>({SIZE, SIZE}, v);
}

pak::ArrayPtr ourLogical() {
    std::vector<uint8_t> v(PIXELS);
    for (int64_t c = 0; c < SIZE; ++c)
        for (int64_t r = 0; r < SIZE; ++r) v[c * SIZE + r] = patternAt(r, c) & 1;
    return pak::makeLogical({SIZE, SIZE}, v);
}

pak::ArrayPtr ourPacked() {
    const int32_t words = SIZE / 32;
    std::vector<uint32_t> v(static_cast<size_t>(words) * SIZE, 0);
    for (int64_t c = 0; c < SIZE; ++c)
        for (int64_t r = 0; r < SIZE; ++r)
            if (patternAt(r, c) & 1) v[c * words + r / 32] |= uint32_t{1} << (r % 32);
    return pak::makeArray<uint32_t>({words, SIZE}, v);
}

cv::Mat peerImage(int type, int32_t modulo) {
    cv::Mat m(SIZE, SIZE, CV_8U);
    for (int r = 0; r < SIZE; ++r)
        for (int c = 0; c < SIZE; ++c) m.at<uint8_t>(r, c) = static_cast<uint8_t>(patternAt(r, c) % modulo);
    cv::Mat converted;
    m.convertTo(converted, type);
    return converted;
}

pak::ArrayPtr ones(int32_t rows, int32_t columns) {
    return pak::makeArray<double>({rows, columns}, std::vector<double>(static_cast<size_t>(rows) * columns, 1.0));
}

// One call of ours per iteration; the image is main's, which outlives every benchmark.
struct OurCall {
    std::shared_ptr<qlArray> name, mask, height, m;
    const qlArray* image;
    bool withM;
    OurCall(const std::string& method, const pak::ArrayPtr& source, pak::ArrayPtr nhood, bool withM)
        : name(pak::makeString(method)),
          mask(std::move(nhood)),
          height(pak::makeArray<double>(pak::dimsOf(mask.get()))),
          m(pak::makeScalar(SIZE)),
          image(source.get()),
          withM(withM) {}
    void operator()(benchmark::State& state) const {
        std::vector<const qlArray*> inputs{name.get(), image, mask.get(), height.get()};
        if (withM) inputs.push_back(m.get());
        for (auto _ : state) {
            pak::CallResult r = pak::call("dilerode", inputs);
            if (!r.ok) {
                state.SkipWithError((r.identifier + " " + r.message).c_str());
                return;
            }
            benchmark::DoNotOptimize(r.outputs);
        }
    }
};

// A new result each call, as ours makes one; with `keepOutput` one result for every call, so
// that a result too large for the allocator to keep costs no fresh pages (ours comes from the
// runtime's block cache and costs none either).
struct OpenCvCall {
    cv::Mat image;
    int rows, columns;
    bool dilate, keepOutput;
    void operator()(benchmark::State& state) const {
        const cv::Mat kernel = cv::Mat::ones(rows, columns, CV_8U);
        cv::Mat kept;
        for (auto _ : state) {
            cv::Mat fresh;
            cv::Mat& out = keepOutput ? kept : fresh;
            if (dilate) cv::dilate(image, out, kernel);
            else cv::erode(image, out, kernel);
            benchmark::DoNotOptimize(out.data);
        }
    }
};

std::vector<bench::Comparison> comparisons;

template <typename Ours, typename Peer>
void compare(const std::string& label, const std::string& peerLabel, Ours ours, Peer peer) {
    const std::string oursName = "ours/" + label, peerName = "peer/" + label;
    benchmark::RegisterBenchmark(oursName.c_str(), ours)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark(peerName.c_str(), peer)->Unit(benchmark::kMillisecond)->UseRealTime();
    comparisons.push_back({label + " (" + peerLabel + ")", oursName, peerName});
}

}  // namespace

int main(int argc, char** argv) {
    pak::setThreadCount(1);  // the one-thread table; bench_scaling has the others
    cv::setNumThreads(1);
    const pak::ArrayPtr logical = ourLogical();
    const pak::ArrayPtr packed = ourPacked();
    const pak::ArrayPtr gray8 = ourImage<uint8_t>(256);
    const pak::ArrayPtr grayDouble = ourImage<double>(256);
    const cv::Mat binaryPeer = peerImage(CV_8U, 2);
    const cv::Mat gray8Peer = peerImage(CV_8U, 256);
    const cv::Mat grayDoublePeer = peerImage(CV_64F, 256);
    auto ours = [](const char* method, const pak::ArrayPtr& image, pak::ArrayPtr mask, bool withM = false) {
        return OurCall(method, image, std::move(mask), withM);
    };
    auto openCv = [](const cv::Mat& image, int rows, int columns, bool dilate, bool keepOutput = false) {
        return OpenCvCall{image, rows, columns, dilate, keepOutput};
    };

    compare("binary dilate 3x3, logical", "OpenCV dilate uint8 0/1", ours("dilate_binary", logical, ones(3, 3)),
            openCv(binaryPeer, 3, 3, true));
    compare("binary erode 3x3, logical", "OpenCV erode uint8 0/1", ours("erode_binary", logical, ones(3, 3)),
            openCv(binaryPeer, 3, 3, false));
    compare("binary dilate 3x3, packed", "OpenCV dilate uint8 0/1", ours("dilate_binary_packed", packed, ones(3, 3)),
            openCv(binaryPeer, 3, 3, true));
    compare("binary erode 3x3, packed", "OpenCV erode uint8 0/1", ours("erode_binary_packed", packed, ones(3, 3), true),
            openCv(binaryPeer, 3, 3, false));
    compare("flat gray 3x3 uint8", "OpenCV dilate uint8", ours("dilate_gray_flat", gray8, ones(3, 3)),
            openCv(gray8Peer, 3, 3, true));
    compare("flat gray 3x3 double", "OpenCV dilate double", ours("dilate_gray_flat", grayDouble, ones(3, 3)),
            openCv(grayDoublePeer, 3, 3, true));
    compare("flat gray 3x3 double, kept output", "OpenCV dilate double",
            ours("dilate_gray_flat", grayDouble, ones(3, 3)), openCv(grayDoublePeer, 3, 3, true, true));
    for (int32_t L : {15, 101}) {
        compare("flat line 1x" + std::to_string(L) + " uint8", "OpenCV dilate uint8",
                ours("dilate_gray_flat", gray8, ones(1, L)), openCv(gray8Peer, 1, L, true));
        compare("flat line " + std::to_string(L) + "x1 uint8", "OpenCV dilate uint8",
                ours("dilate_gray_flat", gray8, ones(L, 1)), openCv(gray8Peer, L, 1, true));
    }
    const std::string nonflat = "ours/nonflat 3x3 uint8";
    benchmark::RegisterBenchmark(nonflat.c_str(), ours("dilate_gray_nonflat", gray8, ones(3, 3)))
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    const double scipyMs = bench::figure(bench::runPeer(SCIPY_PEER), "nonflat_3x3_uint8_ms");
    comparisons.push_back({"nonflat 3x3 uint8 (SciPy grey_dilation)", nonflat, "", 0, scipyMs / 1e3});
    return bench::runAndCompare(argc, argv, comparisons);
}
