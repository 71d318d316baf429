// The pixel queue: a circular block that doubles when full.
#include "sequencepak.h"

#include <cstring>
#include <limits>

#include "host_interface.h"
#include "module_error.h"

namespace {

constexpr const char* OUT_OF_MEMORY_ID = "Images:sequencepak:outOfMemory";
constexpr int32_t INITIAL_CAPACITY = 16;

}  // namespace

PixelQueue::PixelQueue() : items(nullptr), length(0), capacity(0), head(0) {
    items = static_cast<int32_t*>(qlMalloc(INITIAL_CAPACITY * sizeof(int32_t)));
    // This one message is passed as the format itself.
    if (items == nullptr) pakErrMsgIdAndTxt(OUT_OF_MEMORY_ID, "Out of memory.");
    capacity = INITIAL_CAPACITY;
}

// Runs on the normal path and when an error unwinds the owner; either way the block
// goes back exactly once.
PixelQueue::~PixelQueue() { qlFree(items); }

void PixelQueue::grow() {
    // Slot numbers and the length are 32-bit: a capacity past that range cannot be indexed.
    if (capacity > std::numeric_limits<int32_t>::max() / 2) raiseOutOfMemory(OUT_OF_MEMORY_ID);
    const int32_t old = capacity;
    void* block = qlRealloc(items, 2 * static_cast<size_t>(old) * sizeof(int32_t));
    // On failure items still holds the old block, which the destructor releases.
    if (block == nullptr) raiseOutOfMemory(OUT_OF_MEMORY_ID);
    items = static_cast<int32_t*>(block);
    capacity = 2 * old;
    // A wrapped queue: move the oldest run to the top so the order stays circular.
    if (head > 0) {
        std::memcpy(items + head + old, items + head, (old - head) * sizeof(int32_t));
        head += old;
    }
}
