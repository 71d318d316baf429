// The thread-sanitizer tree zeroes on the calling thread: the sanitizer cannot see the
// uninstrumented pool's hand-over and would report the caller's first read as a race.
#include "zero_fill.h"

#include <cstring>

namespace ql {

void zeroFill(void* block, std::size_t bytes) { std::memset(block, 0, bytes); }

}  // namespace ql
