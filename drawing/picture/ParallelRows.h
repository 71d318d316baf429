// Splitting the rows of a large picture operation among the processor's cores. Each block of
// rows is independent; the call returns when every block is done, so callers stay sequential.
#pragma once

#include <algorithm>
#include <cstdint>
#include <thread>
#include <vector>

namespace doodle {

// Below this many pixels of work, starting threads costs more than it saves.
inline constexpr std::int64_t PARALLEL_PIXELS = std::int64_t{1} << 20;

// The most threads one operation uses; 0 means one per core (up to 16). Benchmarks set 1 to
// compare a single core with a single core.
inline int maxPictureThreads = 0;

// Calls work(firstRow, endRow) over blocks covering [0, rows).
template <typename Work>
void forRowBlocks(int rows, std::int64_t pixels, Work work) {
    const int cores = maxPictureThreads > 0
                          ? maxPictureThreads
                          : static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 16u));
    const int blocks = pixels < PARALLEL_PIXELS ? 1 : std::min(cores, rows);
    if (blocks <= 1) {
        work(0, rows);
        return;
    }
    std::vector<std::jthread> threads;
    threads.reserve(static_cast<std::size_t>(blocks - 1));
    auto bound = [&](int block) { return static_cast<int>(std::int64_t{rows} * block / blocks); };
    for (int block = 1; block < blocks; ++block) threads.emplace_back([=] { work(bound(block), bound(block + 1)); });
    work(0, bound(1));
}

}  // namespace doodle
