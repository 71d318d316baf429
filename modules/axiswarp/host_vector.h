// A std::vector whose storage comes from the host allocator, zero-filled, so every work buffer
// of the resampler is accounted to the call and given back by its owner's destructor, on the
// normal path and while an error unwinds alike.
#pragma once

#include <cstddef>
#include <vector>

#include "errors.h"
#include "host_interface.h"
#include "module_error.h"

namespace axiswarp {

template <typename T>
struct HostAllocator {
    using value_type = T;
    HostAllocator() = default;
    template <typename U>
    HostAllocator(const HostAllocator<U>&) {}

    T* allocate(std::size_t count) { return static_cast<T*>(checkedCalloc(count, sizeof(T), OUT_OF_MEMORY)); }
    void deallocate(T* block, std::size_t) { qlFree(block); }

    template <typename U>
    bool operator==(const HostAllocator<U>&) const {
        return true;
    }
};

template <typename T>
using HostVector = std::vector<T, HostAllocator<T>>;

}  // namespace axiswarp
