// The pool is oneTBB's, the one the modules' parallel loops use, so the thread-count setting
// (which limits that pool process-wide) bounds the fill as well.
#include "zero_fill.h"

#include <cstring>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

namespace ql {

namespace {
constexpr std::size_t PIECE_BYTES = std::size_t{2} << 20;
}

void zeroFill(void* block, std::size_t bytes) {
    char* start = static_cast<char*>(block);
    if (bytes < PARALLEL_ZERO_FILL_BYTES) {
        std::memset(start, 0, bytes);
        return;
    }
    const std::size_t pieces = (bytes + PIECE_BYTES - 1) / PIECE_BYTES;
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, pieces, 1), [&](const tbb::blocked_range<std::size_t>& r) {
        const std::size_t begin = r.begin() * PIECE_BYTES;
        const std::size_t end = r.end() * PIECE_BYTES < bytes ? r.end() * PIECE_BYTES : bytes;
        std::memset(start + begin, 0, end - begin);
    });
}

}  // namespace ql
