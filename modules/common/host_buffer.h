// Work memory from the host allocator, given back when its owner goes out of scope: on the
// normal path and while an error unwinds the call alike. qlFree takes a block out of the
// call's accounting, so the host never reclaims it a second time.
#pragma once

#include <cstddef>
#include <memory>

#include "host_interface.h"
#include "module_error.h"

struct HostFree {
    void operator()(void* block) const { qlFree(block); }
};

template <typename T>
using HostBuffer = std::unique_ptr<T[], HostFree>;

// A zeroed block of `count` elements; when the host has no memory left the call ends with
// `outOfMemoryId` and "Out of memory.".
template <typename T>
HostBuffer<T> makeHostBuffer(std::size_t count, const char* outOfMemoryId) {
    return HostBuffer<T>(static_cast<T*>(checkedCalloc(count, sizeof(T), outOfMemoryId)));
}

// A block of `count` elements whose contents the caller writes before reading (no zeroing).
template <typename T>
HostBuffer<T> makeUninitialisedHostBuffer(std::size_t count, const char* outOfMemoryId) {
    return HostBuffer<T>(static_cast<T*>(checkedRealloc(nullptr, count, sizeof(T), outOfMemoryId)));
}
