// dilerode against its peers on one thread, 2048 x 2048, the same pixels on both sides, in one
// run: OpenCV's dilate linked in, SciPy's grey_dilation through /usr/bin/python3. Each case
// prints the best time of several calls of each side and ours / peer (below 1: ours is faster).
// An argument runs only the cases whose name contains it (for a profile of one case).
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <chrono>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "pak.h"

namespace {

constexpr int32_t SIZE = 2048;
constexpr int64_t PIXELS = int64_t{SIZE} * SIZE;

// v(r, c) = ((7919 r + 104729 c) xor (r c)) mod 256, row r, column c; scipy_peer.py builds the same.
int32_t patternAt(int64_t r, int64_t c) { return static_cast<int32_t>(((7919 * r + 104729 * c) ^ (r * c)) & 255); }

// Best wall time of one call in milliseconds, over at least `minimum` calls and 0.3 s.
double bestMs(const std::function<void()>& fn, int minimum = 5) {
    using Clock = std::chrono::steady_clock;
    fn();
    double best = std::numeric_limits<double>::infinity();
    const auto start = Clock::now();
    for (int i = 0; i < minimum || Clock::now() - start < std::chrono::milliseconds(300); ++i) {
        const auto t0 = Clock::now();
        fn();
        best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    return best;
}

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

double oursMs(const std::string& method, const qlArray* image, const qlArray* mask, bool withM = false) {
    pak::ArrayPtr name = pak::makeString(method);
    pak::ArrayPtr height = pak::makeArray<double>(pak::dimsOf(mask));
    pak::ArrayPtr m = pak::makeScalar(SIZE);
    std::vector<const qlArray*> inputs{name.get(), image, mask, height.get()};
    if (withM) inputs.push_back(m.get());
    bool failed = false;
    const double ms = bestMs([&] {
        pak::CallResult r = pak::call("dilerode", inputs);
        if (!r.ok && !failed) {
            std::printf("  %s failed: %s %s\n", method.c_str(), r.identifier.c_str(), r.message.c_str());
            failed = true;
        }
    });
    return failed ? std::numeric_limits<double>::quiet_NaN() : ms;
}

// A new result each call, as ours makes one; with `keepOutput` one result for every call, so
// that a result too large for the allocator to keep costs no fresh pages (ours comes from the
// runtime's block cache and costs none either).
double openCvMs(const cv::Mat& image, int rows, int columns, bool dilate, bool keepOutput = false) {
    const cv::Mat kernel = cv::Mat::ones(rows, columns, CV_8U);
    cv::Mat kept;
    return bestMs([&] {
        cv::Mat fresh;
        cv::Mat& out = keepOutput ? kept : fresh;
        if (dilate)
            cv::dilate(image, out, kernel);
        else
            cv::erode(image, out, kernel);
    });
}

// The number that starts the script's one line of output: its best time in milliseconds.
double scipyMs() {
    FILE* pipe = popen("/usr/bin/python3 " SCIPY_PEER, "r");
    if (pipe == nullptr) return std::numeric_limits<double>::quiet_NaN();
    char line[256];
    double ms = std::numeric_limits<double>::quiet_NaN();
    if (std::fgets(line, sizeof line, pipe) == nullptr || std::sscanf(line, "%lf", &ms) != 1)
        ms = std::numeric_limits<double>::quiet_NaN();
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
    }
    pclose(pipe);
    return ms;
}

std::string only;  // the cases to run: those whose name contains this

bool wanted(const std::string& what) { return what.find(only) != std::string::npos; }

// Times both sides of a wanted case, ours first, and prints the line.
void row(const std::string& what, const std::function<double()>& ours, const char* peer,
         const std::function<double()>& theirs) {
    if (!wanted(what)) return;
    const double oursTime = ours();
    const double peerTime = theirs();
    std::printf("%-34s %9.3f ms  %-26s %9.3f ms  %7.3f  %6.2fx\n", what.c_str(), oursTime, peer, peerTime,
                oursTime / peerTime, peerTime / oursTime);
}

}  // namespace

int main(int argc, char** argv) {
    pak::setThreadCount(1);  // the one-thread table; bench_scaling has the others
    if (argc > 1) only = argv[1];
    cv::setNumThreads(1);
    std::printf("2048 x 2048, one thread; ratio = ours / peer time (below 1: ours faster), speed = peer / ours\n");
    std::printf("%-34s %12s  %-26s %12s  %7s  %7s\n", "case", "ours", "peer", "time", "ratio", "speed");

    const pak::ArrayPtr logical = ourLogical();
    const pak::ArrayPtr packed = ourPacked();
    const pak::ArrayPtr gray8 = ourImage<uint8_t>(256);
    const pak::ArrayPtr grayDouble = ourImage<double>(256);
    const cv::Mat binaryPeer = peerImage(CV_8U, 2);
    const cv::Mat gray8Peer = peerImage(CV_8U, 256);
    const cv::Mat grayDoublePeer = peerImage(CV_64F, 256);
        std::vector<pak::ArrayPtr> masks;  // alive until the end of the run
    auto ours = [&](const char* method, const pak::ArrayPtr& image, pak::ArrayPtr mask, bool withM = false) {
        masks.push_back(std::move(mask));
        return [method, withM, in = image.get(), m = masks.back().get()] { return oursMs(method, in, m, withM); };
    };
    auto openCv = [](const cv::Mat& image, int rows, int columns, bool dilate) {
        return [=, &image] { return openCvMs(image, rows, columns, dilate); };
    };

    row("binary dilate 3x3, logical", ours("dilate_binary", logical, ones(3, 3)), "OpenCV dilate uint8 0/1",
        openCv(binaryPeer, 3, 3, true));
    row("binary erode 3x3, logical", ours("erode_binary", logical, ones(3, 3)), "OpenCV erode uint8 0/1",
        openCv(binaryPeer, 3, 3, false));
    row("binary dilate 3x3, packed", ours("dilate_binary_packed", packed, ones(3, 3)), "OpenCV dilate uint8 0/1",
        openCv(binaryPeer, 3, 3, true));
    row("binary erode 3x3, packed", ours("erode_binary_packed", packed, ones(3, 3), true), "OpenCV erode uint8 0/1",
        openCv(binaryPeer, 3, 3, false));
    row("flat gray 3x3 uint8", ours("dilate_gray_flat", gray8, ones(3, 3)), "OpenCV dilate uint8",
        openCv(gray8Peer, 3, 3, true));
    row("flat gray 3x3 double", ours("dilate_gray_flat", grayDouble, ones(3, 3)), "OpenCV dilate double",
        openCv(grayDoublePeer, 3, 3, true));
    row("flat gray 3x3 double, kept output", ours("dilate_gray_flat", grayDouble, ones(3, 3)),
        "OpenCV dilate double", [&] { return openCvMs(grayDoublePeer, 3, 3, true, true); });
    for (int32_t L : {15, 101}) {
        const std::string across = "flat line 1x" + std::to_string(L) + " uint8";
        const std::string down = "flat line " + std::to_string(L) + "x1 uint8";
        row(across, ours("dilate_gray_flat", gray8, ones(1, L)), "OpenCV dilate uint8", openCv(gray8Peer, 1, L, true));
        row(down, ours("dilate_gray_flat", gray8, ones(L, 1)), "OpenCV dilate uint8", openCv(gray8Peer, L, 1, true));
    }
    row("nonflat 3x3 uint8", ours("dilate_gray_nonflat", gray8, ones(3, 3)), "SciPy grey_dilation", scipyMs);
    return 0;
}
