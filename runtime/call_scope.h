// Accounting of host memory and arrays taken during one module call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host_interface.h"

namespace ql {

struct BlockHeader;

// While a scope is current on a thread, every block from qlMalloc/qlCalloc/qlRealloc and every
// array created on that thread is recorded in it. Ending the scope reclaims all of it, so an
// error that abandons a module midway leaves nothing behind.
class CallScope {
public:
    CallScope();
    ~CallScope();
    CallScope(const CallScope&) = delete;
    CallScope& operator=(const CallScope&) = delete;

    static CallScope* current();

    std::size_t blockCount() const { return blockCount_; }
    std::size_t blockBytes() const { return blockBytes_; }
    bool owns(const qlArray* a) const;
    // Hands an array over to the caller: the scope no longer reclaims it.
    void release(qlArray* a);
    void reclaimAll();

    // Used by the allocator and the array library.
    void attachBlock(BlockHeader* b);
    void detachBlock(BlockHeader* b);
    void attachArray(qlArray* a);
    void detachArray(qlArray* a);

private:
    BlockHeader* blocks_ = nullptr;
    qlArray* arrays_ = nullptr;
    std::size_t blockCount_ = 0;
    std::size_t blockBytes_ = 0;
    CallScope* previous_;
};

// Counts over the whole process, for tests of the reclaim paths.
int64_t liveBlockCount();
int64_t liveArrayCount();
// Data blocks of live arrays (a complex array has two).
int64_t liveArrayDataBlockCount();

// Test seam: after `count` more successful allocations (blocks and array data) on the calling
// thread, every allocation on that thread fails until this is called again with a negative
// count. Other threads' calls are not affected.
void failAllocationsAfter(int64_t count);
bool allocationMayProceed();

}  // namespace ql
