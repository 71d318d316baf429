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
    runPieces(
        count, grain, [](const void* b, int64_t begin, int64_t end) { (*static_cast<const Body*>(b))(begin, end); },
        &body);
}

// A split of `count` items into `pieces` runs of `length` items (the last may be shorter),
// `length` a multiple of `align`, at least `grain` items a piece and a few pieces per thread so
// uneven pieces even out. For loops whose pieces need memory of their own, taken beforehand.
struct Pieces {
    int64_t count = 0;
    int64_t length = 0;
    int64_t pieces = 0;

    int64_t begin(int64_t p) const { return p * length; }
    int64_t end(int64_t p) const { return (p + 1) * length < count ? (p + 1) * length : count; }
};

inline Pieces splitIntoPieces(int64_t count, int64_t grain, int64_t align = 1) {
    constexpr int64_t PIECES_PER_THREAD = 4;
    const int32_t threads = threadsFor(count, grain);
    if (count <= 0) return Pieces{0, 0, 0};
    if (threads <= 1) return Pieces{count, count, 1};
    const int64_t most = (count + grain - 1) / grain;
    const int64_t wanted = threads * PIECES_PER_THREAD < most ? threads * PIECES_PER_THREAD : most;
    int64_t length = (count + wanted - 1) / wanted;
    length = (length + align - 1) / align * align;
    return Pieces{count, length, (count + length - 1) / length};
}

// Runs body(p) for every piece p of `split`.
template <typename Body>
void forEachPiece(const Pieces& split, const Body& body) {
    parallelFor(split.pieces, 1, [&](int64_t first, int64_t last) {
        for (int64_t p = first; p < last; ++p) body(p);
    });
}

}  // namespace parallel
