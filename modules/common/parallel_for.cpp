// The parallel loop on oneTBB: its one pool of workers is shared by every module and every
// calling thread (so callers' own threads and Dask's do not multiply it), and the host's
// thread-count setting limits it.
#include "parallel_for.h"

#include <algorithm>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include "host_interface.h"

namespace parallel {

void runPieces(int64_t count, int64_t grain, PieceFunction piece, const void* body) {
    if (threadsFor(count, grain) <= 1) {
        piece(body, 0, count);
        return;
    }
    tbb::parallel_for(tbb::blocked_range<int64_t>(0, count, static_cast<size_t>(std::max<int64_t>(grain, 1))),
                      [&](const tbb::blocked_range<int64_t>& r) { piece(body, r.begin(), r.end()); });
}

}  // namespace parallel
