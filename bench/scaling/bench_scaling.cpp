// How the modules use the cores, in one run:
//  1. one call on 1, 2, 4, 8 and all threads (pak::setThreadCount), OpenCV beside it on the same
//     pixels with cv::setNumThreads at the same count, and the machine's copy bandwidth at that
//     count (a copy split over as many threads) for the memory-bound cases;
//  2. many threads each making calls of their own (one thread per call inside), calls per second
//     against one calling thread;
//  3. the cost of pak::call by name over a call into the module already at hand.
// Times are the best of several calls. The machine is shared: the figures move with its load.
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "pak.h"

namespace {

using Clock = std::chrono::steady_clock;

// Best wall time of one call in milliseconds, over at least `minimum` calls and 0.2 s.
double bestMs(const std::function<void()>& fn, int minimum = 3) {
    // An untimed call comes first, so one-off costs such as page faults on fresh memory stay out
    // of the figures.
    fn();
    double best = std::numeric_limits<double>::infinity();
    const auto start = Clock::now();
    // The loop ends only when both limits are met: a 500 ms call is timed 3 times with the default
    // minimum, a 10 ms call about 20 times. The minimum keeps a slow case from being judged by a
    // single call.
    for (int i = 0; i < minimum || Clock::now() - start < std::chrono::milliseconds(200); ++i) {
        const auto t0 = Clock::now();
        fn();
        best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    return best;
}

// v(r, c) as the one-thread benchmarks make it, column-major for ours, row-major for OpenCV.
int32_t patternAt(int64_t r, int64_t c) { return static_cast<int32_t>(((7919 * r + 104729 * c) ^ (r * c)) & 255); }

// Fills a size x size array of T with whole numbers from 0 to 255, whatever T is, so the uint8 and
// double cases see the same picture. The salt is added before the mask and wraps: a pattern value
// of 250 with salt 77 gives 327 & 255 = 71.
template <typename T>
pak::ArrayPtr ourImage(int32_t size, int32_t salt = 0) {
    pak::ArrayPtr a = pak::makeArray<T>({size, size});
    T* p = static_cast<T*>(qlGetData(a.get()));
    // Columns are the outer loop because element (r, c) lies at c * size + r, so memory is written
    // in order.
    for (int64_t c = 0; c < size; ++c)
        for (int64_t r = 0; r < size; ++r) p[c * size + r] = static_cast<T>((patternAt(r, c) + salt) & 255);
    return a;
}

// Same value at (r, c) as ourImage with the same salt, although OpenCV stores it row by row. The
// picture is made in 8 bits and then converted without scaling, so a CV_64F copy also holds 0 to
// 255 and not 0 to 1.
cv::Mat peerImage(int32_t size, int type, int32_t salt = 0) {
    cv::Mat m(size, size, CV_8U);
    for (int r = 0; r < size; ++r)
        for (int c = 0; c < size; ++c) m.at<uint8_t>(r, c) = static_cast<uint8_t>((patternAt(r, c) + salt) & 255);
    cv::Mat converted;
    m.convertTo(converted, type);
    return converted;
}

pak::ArrayPtr ones(int32_t rows, int32_t columns) {
    return pak::makeArray<double>({rows, columns}, std::vector<double>(static_cast<size_t>(rows) * columns, 1.0));
}

// Ends the whole run at the first failed call; a call that returns early with an error would
// otherwise be timed as a very fast one.
void mustSucceed(const pak::CallResult& r) {
    if (!r.ok) {
        std::fprintf(stderr, "call failed: %s %s\n", r.identifier.c_str(), r.message.c_str());
        std::exit(1);
    }
}

// GB/s of copying `bytes` split over `threads` threads (bytes read plus bytes written).
double copyBandwidth(int32_t threads, std::vector<uint8_t>& from, std::vector<uint8_t>& to) {
    // Both buffers must have the same size, since the length is taken from the source alone.
    const size_t bytes = from.size();
    // Starting and joining the threads is part of the timed work, so the buffers have to be large
    // enough to make that cost small.
    const double ms = bestMs([&] {
        std::vector<std::thread> workers;
        // Rounded up, so that the pieces together cover the buffer. For 2^29 bytes on 3 threads a
        // piece is 178956971 bytes and the last one is cut to 178956970.
        const size_t piece = (bytes + threads - 1) / threads;
        for (int32_t t = 0; t < threads; ++t)
            workers.emplace_back([&, t] {
                // Both ends are clamped to the buffer. If rounding up leaves nothing for a late
                // thread, begin equals end and it copies zero bytes. The pieces do not overlap, so
                // the threads need no locking.
                const size_t begin = std::min(bytes, t * piece), end = std::min(bytes, begin + piece);
                std::memcpy(to.data() + begin, from.data() + begin, end - begin);
            });
        for (std::thread& w : workers) w.join();
    });
    // Bytes per nanosecond equal GB/s, and ms * 1e6 is the time in nanoseconds. 2^29 bytes copied
    // in 50 ms give 2 * 536870912 / 5e7 = 21.5 GB/s.
    return 2.0 * static_cast<double>(bytes) / (ms * 1e6);
}

// A row of doubles (1 x n).
pak::ArrayPtr row(const std::vector<double>& values) {
    return pak::makeArray<double>({1, static_cast<int32_t>(values.size())}, values);
}

// R = struct('rdata', struct('K', K), 'padmethod', pad) with the triangle kernel {1, [1 0]}.
pak::ArrayPtr bilinearResampler(const char* pad) {
    std::vector<pak::ArrayPtr> kernel;
    kernel.push_back(pak::makeScalar(1));
    kernel.push_back(row({1, 0}));
    const int32_t one[2] = {1, 1};
    const char* rdataField[] = {"K"};
    pak::ArrayPtr rdata(qlCreateStructArray(2, one, 1, rdataField));
    // release() makes the smart pointer give up the cell, so from here on it is held through the
    // field alone.
    qlSetField(rdata.get(), 0, "K", pak::makeCell(std::move(kernel)).release());
    const char* fields[] = {"rdata", "padmethod"};
    pak::ArrayPtr r(qlCreateStructArray(2, one, 2, fields));
    // The inner struct has to be complete before this line: after release() rdata is null and can
    // no longer be used to set fields.
    qlSetField(r.get(), 0, "rdata", rdata.release());
    qlSetField(r.get(), 0, "padmethod", pak::makeString(pad).release());
    return r;
}

// The picture turned by 10 degrees about its centre: our 1-based map (rows, then columns, each
// column-major) and OpenCV's 0-based maps of x (column) and y (row).
struct Rotation {
    pak::ArrayPtr ours;
    cv::Mat x, y;
};

// For each output pixel this gives the place in the source picture to sample, which is the
// direction cv::remap works in. Both maps are filled from the same x and y, so the two libraries
// sample the same points, ours in double and OpenCV in float.
Rotation rotation(int32_t size) {
    Rotation r{pak::makeArray<double>({size, size, 2}), cv::Mat(size, size, CV_32F), cv::Mat(size, size, CV_32F)};
    double* m = static_cast<double*>(qlGetData(r.ours.get()));
    // The centre lies between pixels when the size is even: 2047.5 for 4096. The angle 0.1745 is
    // 10 degrees in radians.
    const double c = (size - 1) / 2.0, cosine = std::cos(0.1745), sine = std::sin(0.1745);
    const int64_t plane = int64_t{size} * size;
    for (int32_t col = 0; col < size; ++col)
        for (int32_t rw = 0; rw < size; ++rw) {
            // Near the corners the sampled point leaves the picture: for size 4096, pixel (0, 0)
            // maps to y = 387 and x = -324. The border rule is therefore part of what the warp
            // case measures.
            const double y = c + (rw - c) * cosine - (col - c) * sine, x = c + (rw - c) * sine + (col - c) * cosine;
            // Adding 1 turns the 0-based position into our 1-based one. Rows fill the first plane
            // of the array, and columns start size * size elements later.
            m[int64_t{col} * size + rw] = y + 1;
            m[plane + int64_t{col} * size + rw] = x + 1;
            r.x.at<float>(rw, col) = static_cast<float>(x);
            r.y.at<float>(rw, col) = static_cast<float>(y);
        }
    return r;
}

// One line of table 1. The closures made in main refer to its arrays instead of owning them, so a
// Case may only be run while those arrays live.
struct Case {
    std::string name;
    std::function<void()> ours;
    std::function<void()> peer;  // empty: no peer
    double bytesMoved;           // > 0: memory-bound, compared with the copy bandwidth
};

// Measures the copy bandwidth for each count first, then runs each case at each count.
// bandwidth[k] belongs to counts[k], and counts must start with 1 for the speed-up column to mean
// what its heading says.
void scalingTable(const std::vector<Case>& cases, const std::vector<int32_t>& counts) {
    // Two buffers of 512 MiB, far beyond usual caches, so the copy is limited by memory. The
    // constructors write both of them, so their pages are already in place before the first copy.
    std::vector<uint8_t> from(size_t{1} << 29, 1), to(from.size(), 0);
    std::vector<double> bandwidth;
    for (int32_t n : counts) bandwidth.push_back(copyBandwidth(n, from, to));
    std::printf("\n1. One call on n threads; ours and OpenCV (cv::setNumThreads(n)) in the same run\n");
    std::printf("   speed-up = ours at 1 thread / ours at n; goal for compute-bound kernels >= 0.6 n;\n");
    std::printf("   ours/peer below 1: ours faster; GB/s: bytes read and written, share of the copy at n threads\n");
    std::printf("%-36s %4s %10s %8s %10s %9s %14s\n", "case", "n", "ours ms", "speed-up", "peer ms", "ours/peer",
                "GB/s (share)");
    for (size_t k = 0; k < counts.size(); ++k)
        std::printf("%-36s %4d %10s %8s %10s %9s %8.2f\n", "copy bandwidth (memcpy)", counts[k], "", "", "", "",
                    bandwidth[k]);
    for (const Case& c : cases) {
        double oneThread = 0;
        for (size_t k = 0; k < counts.size(); ++k) {
            pak::setThreadCount(counts[k]);
            cv::setNumThreads(counts[k]);
            const double ours = bestMs(c.ours);
            // The first count is the base of the speed-up: 80 ms there and 12.5 ms at 8 threads
            // print as 6.40.
            if (k == 0) oneThread = ours;
            const double peer = c.peer ? bestMs(c.peer) : 0;
            // Texts stay empty where a case has no peer or no byte count, which leaves blanks and
            // keeps the columns aligned.
            char peerText[32] = "", ratioText[32] = "", gbText[40] = "";
            if (c.peer) {
                std::snprintf(peerText, sizeof peerText, "%.3f", peer);
                std::snprintf(ratioText, sizeof ratioText, "%.3f", ours / peer);
            }
            if (c.bytesMoved > 0) {
                // The 8192 x 8192 uint8 dilation moves 134217728 bytes; in 10 ms that is 13.4
                // GB/s, and with a copy bandwidth of 20 GB/s the share is 0.67.
                const double gb = c.bytesMoved / (ours * 1e6);
                std::snprintf(gbText, sizeof gbText, "%.2f (%.2f)", gb, gb / bandwidth[k]);
            }
            std::printf("%-36s %4d %10.3f %8.2f %10s %9s %14s\n", c.name.c_str(), counts[k], ours, oneThread / ours,
                        peerText, ratioText, gbText);
        }
    }
    // Undoes the last count of the loop, which would otherwise stay in force for later work. A
    // negative count puts OpenCV back to its default.
    pak::setThreadCount(0);
    cv::setNumThreads(-1);
}

// Calls per second from `callers` threads each calling on its own for 0.3 s.
double callsPerSecond(int32_t callers, const std::function<void()>& call) {
    // Relaxed operations are enough for both atomics: the counter orders no other data, and the
    // joins below make the final total visible before it is read.
    std::atomic<int64_t> calls{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    const auto start = Clock::now();
    for (int32_t t = 0; t < callers; ++t)
        threads.emplace_back([&] {
            while (!stop.load(std::memory_order_relaxed)) {
                call();
                calls.fetch_add(1, std::memory_order_relaxed);
            }
        });
    // The measuring thread only sleeps, so it does not count as one of the callers.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    stop = true;
    for (std::thread& t : threads) t.join();
    // The clock is read after the joins, so calls still running when stop was set count both in
    // the total and in the time. 3000 calls in 0.31 s give 9677 per second, not 10000.
    return static_cast<double>(calls.load()) / std::chrono::duration<double>(Clock::now() - start).count();
}

// The calling threads share one set of input arrays, built once here, so the calls must only read
// them. The results are dropped by each thread on its own.
void concurrentCallsTable(const std::vector<int32_t>& counts) {
    // With one thread inside each call, the ratio shows how calls get in each other's way and not
    // how a single call splits its work.
    pak::setThreadCount(1);
    const pak::ArrayPtr method = pak::makeString("dilate_gray_flat");
    const pak::ArrayPtr image8 = ourImage<uint8_t>(256), imageDouble = ourImage<double>(256);
    const pak::ArrayPtr box3 = ones(3, 3), box5 = ones(5, 5), heights3 = pak::makeArray<double>({3, 3}),
                        heights5 = pak::makeArray<double>({5, 5});
    const pak::ArrayPtr marker = ourImage<uint8_t>(256, 0), mask = ourImage<uint8_t>(256, 0);
    std::vector<pak::ArrayPtr> blendImages;
    blendImages.push_back(ourImage<uint8_t>(256, 1));
    blendImages.push_back(ourImage<uint8_t>(256, 2));
    const pak::ArrayPtr cell = pak::makeCell(std::move(blendImages));
    const pak::ArrayPtr weights = pak::makeArray<double>({1, 2}, {0.5, 0.25});
    // A marker below the mask: the mask with its brightest values cut.
    uint8_t* m = static_cast<uint8_t*>(qlGetData(marker.get()));
    // Marker and mask start as the same picture. Halving turns 200 into 100 and 1 into 0, so the
    // marker is nowhere above the mask.
    for (int32_t i = 0; i < 256 * 256; ++i) m[i] = static_cast<uint8_t>(m[i] / 2);
    struct Calls {
        const char* name;
        std::function<void()> call;
    };
    const std::vector<Calls> calls = {
        {"dilerode uint8 5 x 5, 256^2",
         [&] {
             mustSucceed(pak::call("dilerode", {method.get(), image8.get(), box5.get(), heights5.get()}));
         }},
        {"dilerode double 3 x 3, 256^2",
         [&] {
             mustSucceed(pak::call("dilerode", {method.get(), imageDouble.get(), box3.get(), heights3.get()}));
         }},
        {"blendsumc 2 x uint8, 256^2",
         [&] {
             mustSucceed(pak::call("blendsumc", {cell.get(), weights.get()}));
         }},
        {"geofillpak uint8, 256^2",
         [&] {
             mustSucceed(pak::call("geofillpak", {marker.get(), mask.get()}));
         }},
    };
    std::printf("\n2. Calls from n threads at once, one thread inside each call; calls per second and the\n");
    std::printf("   ratio to one calling thread (goal: >= 10 at 15 threads for the compute-bound ones)\n");
    std::printf("%-36s %4s %14s %8s\n", "case", "n", "calls/s", "ratio");
    for (const Calls& c : calls) {
        double one = 0;
        for (int32_t n : counts) {
            const double rate = callsPerSecond(n, c.call);
            // The first count gives the base rate. The counts are distinct, so this is true once
            // per case.
            if (n == counts.front()) one = rate;
            std::printf("%-36s %4d %14.0f %8.2f\n", c.name, n, rate, rate / one);
        }
    }
    pak::setThreadCount(0);
}

// The arrays hold one element each, so the kernel has next to nothing to compute and the time is
// nearly all call cost.
void callOverheadTable() {
    const pak::ArrayPtr a = pak::makeArray<double>({1, 1}, {2.0});
    const pak::ArrayPtr w = pak::makeArray<double>({1, 1}, {0.5});
    const pak::ArrayPtr i = pak::makeArray<int32_t>({1, 1}, {0});
    const std::vector<const qlArray*> inputs{a.get(), w.get(), i.get()};
    // The module is fetched once, outside the timed loops, so the direct loop contains no search
    // by name.
    const std::shared_ptr<pak::Module> loaded = pak::module("stripWeightCore");
    constexpr int REPEATS = 20000;
    // One call is too short to time alone, so a batch of 20000 is. Milliseconds per batch times
    // 1000 / 20000 give microseconds per call: 40 ms means 2 us.
    const double byName = bestMs([&] {
                              for (int k = 0; k < REPEATS; ++k) pak::call("stripWeightCore", inputs);
                          }) *
                          1000.0 / REPEATS;
    const double direct = bestMs([&] {
                              for (int k = 0; k < REPEATS; ++k) loaded->call(1, inputs);
                          }) *
                          1000.0 / REPEATS;
    std::printf("\n3. A 1 x 1 stripWeightCore call: pak::call by name %.3f us, the loaded module's call %.3f us,\n",
                byName, direct);
    // Both loops pass the same inputs to the same module, so their common cost cancels and the
    // difference is the price of the name. Timing noise can push it slightly below zero.
    std::printf("   overhead of the name %.3f us (goal <= 1 us)\n", byName - direct);
}

}  // namespace

// Builds the inputs, then the cases that refer to them, then prints the tables. The inputs must
// stay declared ahead of the cases and in this scope, because the closures hold references.
int main(int argc, char** argv) {
    // An argument runs only the cases of table 1 whose name holds it.
    const std::string only = argc > 1 ? argv[1] : "";
    const int32_t all = pak::availableCores();
    std::vector<int32_t> counts = {1, 2, 4, 8};
    // Drops counts at or above the core count before adding that count itself, so the list rises
    // without duplicates and ends with all cores. 6 cores give 1, 2, 4, 6; 8 cores give 1, 2, 4,
    // 8; a single core gives just 1.
    counts.erase(std::remove_if(counts.begin(), counts.end(), [&](int32_t n) { return n >= all; }), counts.end());
    counts.push_back(all);

    // Doubles and the 225 neighbours of the nonflat case on smaller pictures, to keep the run short.
    constexpr int32_t SIZE = 8192, DOUBLE_SIZE = 4096, NONFLAT_SIZE = 2048;
    const double pixels = double{SIZE} * SIZE, doublePixels = double{DOUBLE_SIZE} * DOUBLE_SIZE;
    const pak::ArrayPtr dilate = pak::makeString("dilate_gray_flat"), nonflat = pak::makeString("dilate_gray_nonflat");
    const pak::ArrayPtr gray8 = ourImage<uint8_t>(SIZE), second8 = ourImage<uint8_t>(SIZE, 77);
    const pak::ArrayPtr grayDouble = ourImage<double>(DOUBLE_SIZE);
    const pak::ArrayPtr grayNonflat = ourImage<uint8_t>(NONFLAT_SIZE);
    const cv::Mat gray8Peer = peerImage(SIZE, CV_8U), second8Peer = peerImage(SIZE, CV_8U, 77);
    const cv::Mat grayDoublePeer = peerImage(DOUBLE_SIZE, CV_64F);
    const pak::ArrayPtr box3 = ones(3, 3), box5 = ones(5, 5), zeros3 = pak::makeArray<double>({3, 3}),
                        zeros5 = pak::makeArray<double>({5, 5});
    std::vector<double> heightValues(225);
    // The heights run through -3 to 3 again and again, so the neighbourhood is truly nonflat and
    // cannot be handled as a plain box.
    for (size_t k = 0; k < heightValues.size(); ++k) heightValues[k] = static_cast<double>(k % 7) - 3.0;
    const pak::ArrayPtr box15 = ones(15, 15), heights15 = pak::makeArray<double>({15, 15}, heightValues);
    std::vector<pak::ArrayPtr> pair;
    // The cell takes over the arrays put into it, while gray8 is still needed by the dilation
    // cases, so copies go in. Each copy is another 64 MiB.
    pair.push_back(pak::ArrayPtr(qlDuplicateArray(gray8.get())));
    pair.push_back(pak::ArrayPtr(qlDuplicateArray(second8.get())));
    const pak::ArrayPtr blendCell = pak::makeCell(std::move(pair));
    const pak::ArrayPtr blendWeights = pak::makeArray<double>({1, 2}, {0.5, 0.25});
    // 16 colours by 3 channels, stored channel by channel. As 37 is odd, any 16 consecutive k give
    // each level from 0 to 15 once (0, 5, 10, 15, 4, ...), and the order repeats every 16. The
    // three channels are therefore alike, and the map is 16 distinct greys from 0 to 1.
    const pak::ArrayPtr map = pak::makeArray<double>({16, 3}, [] {
        std::vector<double> v(48);
        for (size_t k = 0; k < v.size(); ++k) v[k] = static_cast<double>((k * 37) % 16) / 15.0;
        return v;
    }());
    pak::ArrayPtr rgb = pak::makeArray<uint8_t>({SIZE / 2, SIZE / 2, 3});
    {
        uint8_t* p = static_cast<uint8_t*>(qlGetData(rgb.get()));
        // The product is formed in 64 bits, and the cast keeps bits 24 to 31 of it. k = 1 gives
        // 158 and k = 2 gives 60, so neighbouring pixels differ strongly.
        for (int64_t k = 0; k < int64_t{SIZE / 2} * (SIZE / 2) * 3; ++k)
            p[k] = static_cast<uint8_t>((k * 2654435761u) >> 24);
    }
    const pak::ArrayPtr qm = pak::makeScalar(5), qe = pak::makeScalar(4);
    // The peers write into these shared outputs. OpenCV keeps a destination whose size and type
    // already fit, so the allocation falls into the untimed first call of bestMs.
    cv::Mat out8, outDouble;
    constexpr int32_t WARP_SIZE = 4096;
    const pak::ArrayPtr warpPicture = ourImage<uint8_t>(WARP_SIZE);
    const cv::Mat warpPeer = peerImage(WARP_SIZE, CV_8U);
    const Rotation turn = rotation(WARP_SIZE);
    const pak::ArrayPtr warpAxes = row({1, 2}), warpSize = row({WARP_SIZE, WARP_SIZE}),
                        noFill = pak::makeArray<double>({0, 0});
    // Paired with BORDER_REFLECT in the OpenCV call, which mirrors the picture with the edge pixel
    // repeated.
    const pak::ArrayPtr warpR = bilinearResampler("symmetric");
    // Halving the rows of the double picture with four taps a row (cubic weights at the half
    // points), beside OpenCV's cubic resize of its rows.
    constexpr int32_t TAPS = 4, HALF = DOUBLE_SIZE / 2;
    // Column j of both arrays describes output row j: four weights and the four 0-based source
    // rows they apply to.
    pak::ArrayPtr resizeWeights = pak::makeArray<double>({TAPS, HALF}),
                  resizeRows = pak::makeArray<int32_t>({TAPS, HALF});
    for (int32_t j = 0; j < HALF; ++j) {
        // The weights add up to 1, so a constant picture keeps its value.
        const double cubic[TAPS] = {-0.0703125, 0.5703125, 0.5703125, -0.0703125};
        for (int32_t t = 0; t < TAPS; ++t) {
            static_cast<double*>(qlGetData(resizeWeights.get()))[j * TAPS + t] = cubic[t];
            // Output row j lies halfway between source rows 2j and 2j + 1 and takes one more row
            // on either side. Row 1 reads 1, 2, 3, 4. The clamp repeats the edge rows: row 0 reads
            // 0, 0, 1, 2 and row 2047 reads 4093, 4094, 4095, 4095.
            static_cast<int32_t*>(qlGetData(resizeRows.get()))[j * TAPS + t] =
                std::clamp(2 * j - 1 + t, 0, DOUBLE_SIZE - 1);
        }
    }

    // Reconstruction of the picture less 40 under the picture, and of one seed (the picture's
    // value at its first pixel, nothing elsewhere) that has to spread over it all.
    constexpr int32_t RECON_SIZE = 4096;
    const pak::ArrayPtr reconMask = ourImage<uint8_t>(RECON_SIZE);
    pak::ArrayPtr reconLowered = pak::makeArray<uint8_t>({RECON_SIZE, RECON_SIZE}),
                  reconSeed = pak::makeArray<uint8_t>({RECON_SIZE, RECON_SIZE});
    {
        const uint8_t* m = static_cast<const uint8_t*>(qlGetData(reconMask.get()));
        uint8_t* lowered = static_cast<uint8_t*>(qlGetData(reconLowered.get()));
        // The test stops the subtraction at 0. Without it a mask value of 30 would wrap to 246 as
        // uint8 and put the marker above the mask.
        for (int64_t k = 0; k < int64_t{RECON_SIZE} * RECON_SIZE; ++k) lowered[k] = m[k] > 40 ? m[k] - 40 : 0;
        static_cast<uint8_t*>(qlGetData(reconSeed.get()))[0] = m[0];
    }
    // The returned closure refers to the marker it was given, so pass a named array that outlives
    // the cases, never a temporary.
    auto reconstruction = [&](const pak::ArrayPtr& marker) {
        return [&] { mustSucceed(pak::call("geofillpak", {marker.get(), reconMask.get()})); };
    };
    // The same lifetime rule holds here for all four arrays. The method string selects the flat or
    // the nonflat dilation.
    auto dilation = [&](const pak::ArrayPtr& image, const pak::ArrayPtr& mask, const pak::ArrayPtr& heights,
                        const pak::ArrayPtr& method) {
        return [&] { mustSucceed(pak::call("dilerode", {method.get(), image.get(), mask.get(), heights.get()})); };
    };
    // The last field counts bytes read plus bytes written per call. A uint8 dilation has 1 + 1 per
    // pixel, a double one 8 + 8, and the blend two inputs and one output. The resize reads 8 and
    // writes 4, as half the rows remain. The colour lookup counts 3 + 1 on a picture with a
    // quarter of the pixels. Zero leaves the bandwidth column blank.
    const std::vector<Case> cases = {
        {"dilate uint8 5 x 5, 8192^2", dilation(gray8, box5, zeros5, dilate),
         [&] {
             cv::dilate(gray8Peer, out8, cv::getStructuringElement(cv::MORPH_RECT, {5, 5}));
         },
         2 * pixels},
        {"dilate uint8 3 x 3, 8192^2", dilation(gray8, box3, zeros3, dilate),
         [&] {
             cv::dilate(gray8Peer, out8, cv::getStructuringElement(cv::MORPH_RECT, {3, 3}));
         },
         2 * pixels},
        {"dilate double 3 x 3, 4096^2", dilation(grayDouble, box3, zeros3, dilate),
         [&] {
             cv::dilate(grayDoublePeer, outDouble, cv::getStructuringElement(cv::MORPH_RECT, {3, 3}));
         },
         16 * doublePixels},
        {"nonflat uint8 15 x 15, 2048^2", dilation(grayNonflat, box15, heights15, nonflat), nullptr, 0},
        {"blend 2 x uint8, 8192^2",
         [&] {
             mustSucceed(pak::call("blendsumc", {blendCell.get(), blendWeights.get()}));
         },
         [&] { cv::addWeighted(gray8Peer, 0.5, second8Peer, 0.25, 0.0, out8); }, 3 * pixels},
        {"warp uint8 bilinear turned, 4096^2",
         [&] {
             mustSucceed(pak::call("axiswarp", {warpPicture.get(), turn.ours.get(), warpAxes.get(), warpAxes.get(),
                                                warpSize.get(), warpSize.get(), noFill.get(), warpR.get()}));
         },
         [&] { cv::remap(warpPeer, out8, turn.x, turn.y, cv::INTER_LINEAR, cv::BORDER_REFLECT); }, 0},
        {"column resize double to half, 4096^2",
         [&] {
             // cv::Size takes the width first, so the peer keeps 4096 columns and halves only the
             // rows, as our call does.
             mustSucceed(pak::call("stripWeightCore", {grayDouble.get(), resizeWeights.get(), resizeRows.get()}));
         },
         [&] { cv::resize(grayDoublePeer, outDouble, cv::Size(DOUBLE_SIZE, HALF), 0, 0, cv::INTER_CUBIC); },
         12 * doublePixels},
        {"reconstruct uint8 image - 40, 4096^2", reconstruction(reconLowered), nullptr, 0},
        {"reconstruct uint8 one seed, 4096^2", reconstruction(reconSeed), nullptr, 0},
        {"errspread lookup RGB, 4096^2",
         [&] {
             mustSucceed(pak::call("errspread", {rgb.get(), map.get(), qm.get(), qe.get()}));
         },
         nullptr, 4 * pixels / 4},
    };
    std::printf("Cores this process may use: %d; load average at the start: ", all);
    // The text read from the file brings its own line end. Where the file cannot be opened, the
    // figure is simply left out.
    if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
        char text[64] = "";
        if (std::fgets(text, sizeof text, f)) std::printf("%s", text);
        std::fclose(f);
    }
    std::vector<Case> chosen;
    // The match is on any part of the name and minds the case of letters: "dilate uint8" picks
    // both the 5 x 5 and the 3 x 3 row.
    for (const Case& c : cases)
        if (c.name.find(only) != std::string::npos) chosen.push_back(c);
    scalingTable(chosen, counts);
    // A filtered run stops after table 1, which keeps it short when one kernel is being worked on.
    if (!only.empty()) return 0;
    concurrentCallsTable(counts);
    callOverheadTable();
    return 0;
}
