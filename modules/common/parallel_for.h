// One parallel loop for every module: splits [0, count) into pieces and runs them on up to the
// host's thread count (pakGetThreadCount), the calling thread among them.
//
// Bodies only compute: they write into memory taken before the loop and make no host call (no
// allocation, no error), since those belong to the calling thread. A body's result for an item
// must not depend on which piece holds it, so every thread count gives the same result.
#pragma once

#include <cstdint>

#include "host_interface.h"

namespace parallel {

using PieceFunction = void (*)(const void* body, int64_t begin, int64_t end);

// The loop behind parallelFor, with the body passed as a function and its object.
void runPieces(int64_t count, int64_t grain, PieceFunction piece, const void* body);

// How many threads a loop over `count` items in pieces of at least `grain` would use.
inline int32_t threadsFor(int64_t count, int64_t grain) {
    const int64_t pieces = grain > 0 ? (count + grain - 1) / grain : count;
    const int64_t threads = pakGetThreadCount();
    return static_cast<int32_t>(pieces < 1 ? 1 : (pieces < threads ? pieces : threads));
}

// Runs body(begin, end) over pieces of [0, count) of at least `grain` items each (the last may
// be shorter); with one thread, or no more than `grain` items, it is one call on this thread.
template <typename Body>
void parallelFor(int64_t count, int64_t grain, const Body& body) {
    if (count <= 0) return;
    if (count <= grain) {
        body(int64_t{0}, count);
        return;
    }
    runPieces(count, grain, [](const void* b, int64_t begin, int64_t end) { (*static_cast<const Body*>(b))(begin, end); },
              &body);
}

}  // namespace parallel
