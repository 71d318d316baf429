// Zeroing large blocks that are reused: on the modules' shared pool, so that a large result
// does not wait on one thread's store bandwidth before its kernel starts.
#pragma once

#include <cstddef>

namespace ql {

// Blocks from this size on are zeroed in pieces on several threads.
constexpr std::size_t PARALLEL_ZERO_FILL_BYTES = std::size_t{8} << 20;

// Sets `bytes` bytes at `block` to zero; returns once all of them are.
void zeroFill(void* block, std::size_t bytes);

}  // namespace ql
