// The parallel loop on plain threads, for the thread-sanitizer build: the sanitizer sees every
// start and join, so it checks the modules' bodies (it cannot see inside an uninstrumented
// pool). Same pieces, same thread-count setting as the pool's loop.
#include <algorithm>
#include <exception>
#include <thread>
#include <vector>

#include "host_interface.h"
#include "parallel_for.h"

namespace parallel {

// Thread t runs pieces t, t + threads, ...; the first exception is passed on to the caller.
void runPieces(int64_t count, int64_t grain, PieceFunction piece, const void* body) {
    const int32_t threads = threadsFor(count, grain);
    const int64_t step = std::max<int64_t>(grain, 1);
    std::vector<std::exception_ptr> failures(static_cast<size_t>(threads));
    const auto work = [&](int32_t t) {
        try {
            for (int64_t begin = t * step; begin < count; begin += threads * step)
                piece(body, begin, std::min(count, begin + step));
        } catch (...) {
            failures[static_cast<size_t>(t)] = std::current_exception();
        }
    };
    std::vector<std::thread> helpers;
    for (int32_t t = 1; t < threads; ++t) helpers.emplace_back(work, t);
    work(0);
    for (std::thread& h : helpers) h.join();
    for (const std::exception_ptr& f : failures)
        if (f) std::rethrow_exception(f);
}

}  // namespace parallel
