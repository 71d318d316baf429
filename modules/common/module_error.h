// How a module ends a call and takes work memory: every failure leaves through the host's
// error call, and every allocation is checked where it is made, so no routine carries on
// with a null block or reports a wrong result instead of an error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>

#include "host_interface.h"

[[noreturn]] inline void raiseError(const char* identifier, const char* message) {
    pakErrMsgIdAndTxt(identifier, "%s", message);
}

// Every module reports exhausted memory with its own identifier and the same text.
[[noreturn]] inline void raiseOutOfMemory(const char* identifier) { raiseError(identifier, "Out of memory."); }

// A zeroed host block of `count` elements of `size` bytes, or the out-of-memory error; a
// product beyond size_t is refused rather than wrapped to a small block.
inline void* checkedCalloc(std::size_t count, std::size_t size, const char* outOfMemoryId) {
    if (size != 0 && count > std::numeric_limits<std::size_t>::max() / size) raiseOutOfMemory(outOfMemoryId);
    void* block = qlCalloc(count, size);
    if (block == nullptr && count != 0 && size != 0) raiseOutOfMemory(outOfMemoryId);
    return block;
}

// A resized host block, or the out-of-memory error (the old block stays with the call).
inline void* checkedRealloc(void* block, std::size_t count, std::size_t size, const char* outOfMemoryId) {
    if (size != 0 && count > std::numeric_limits<std::size_t>::max() / size) raiseOutOfMemory(outOfMemoryId);
    void* grown = qlRealloc(block, count * size);
    if (grown == nullptr && count != 0 && size != 0) raiseOutOfMemory(outOfMemoryId);
    return grown;
}
