// Storage whose elements start as zero bytes taken from the system as they are first written:
// the allocation comes from calloc, which hands large blocks over as untouched zero pages, and
// an element made without a value is left as those bytes instead of being written again.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>
#include <type_traits>
#include <utility>

namespace doodle {

template <class T>
struct ZeroPageAllocator {
    static_assert(std::is_trivial_v<T>, "zero bytes must be a valid value");
    using value_type = T;

    ZeroPageAllocator() = default;
    template <class U>
    ZeroPageAllocator(const ZeroPageAllocator<U>&) {}

    T* allocate(std::size_t n) {
        void* p = std::calloc(n, sizeof(T));
        if (p == nullptr) throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t) { std::free(p); }

    // Value-initialisation would write the zero the allocation already holds.
    template <class U>
    void construct(U* p) {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }

    friend bool operator==(const ZeroPageAllocator&, const ZeroPageAllocator&) { return true; }
};

}  // namespace doodle
