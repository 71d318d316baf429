// qlMalloc and friends, with a header on every block so a call scope can reclaim it.
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "array_impl.h"
#include "call_scope.h"

namespace ql {

// The alignment makes the header's size a multiple of 16, so the payload right behind it stays
// aligned to 16 bytes whenever the block itself is. A block allocated outside any scope has a null
// owner and no links.
struct alignas(16) BlockHeader {
    BlockHeader* prev;
    BlockHeader* next;
    std::size_t size;
    CallScope* owner;
};

namespace {

thread_local CallScope* currentScope = nullptr;
std::atomic<int64_t> liveBlocks{0};
std::atomic<int64_t> liveArrays{0};
// Per thread: a call's allocations all happen on its calling thread, so the seam fails exactly
// the calls made where it was set, and calls on other threads go on undisturbed.
thread_local int64_t allocationsLeft = -1;

BlockHeader* headerOf(void* block) { return static_cast<BlockHeader*>(block) - 1; }
void* payloadOf(BlockHeader* h) { return h + 1; }

}  // namespace

void destroyArrayStorage(qlArray* a);

// A negative counter means no limit. After failAllocationsAfter(2) two calls pass, taking the
// counter to 1 and then 0, where it stays, so the third and later calls fail.
bool allocationMayProceed() {
    if (allocationsLeft < 0) return true;
    if (allocationsLeft == 0) return false;
    --allocationsLeft;
    return true;
}

void failAllocationsAfter(int64_t count) { allocationsLeft = count < 0 ? -1 : count; }

int64_t liveBlockCount() { return liveBlocks.load(); }
int64_t liveArrayCount() { return liveArrays.load(); }

CallScope::CallScope() : previous_(currentScope) { currentScope = this; }

// Reclaiming comes before the previous scope is made current again. Scopes on a thread must end in
// reverse order of creation, or currentScope would be left pointing at the wrong one.
CallScope::~CallScope() {
    reclaimAll();
    currentScope = previous_;
}

CallScope* CallScope::current() { return currentScope; }

bool CallScope::owns(const qlArray* a) const { return a != nullptr && a->owner == this; }

// An array that belongs to another scope, or to none, is left as it is.
void CallScope::release(qlArray* a) {
    if (owns(a)) detachArray(a);
}

void CallScope::reclaimAll() {
    while (arrays_ != nullptr) {
        qlArray* a = arrays_;
        // Detaching moves the list head on, so the loop ends, and it must come first because it
        // reads links stored in the array.
        detachArray(a);
        destroyArrayStorage(a);
    }
    while (blocks_ != nullptr) {
        BlockHeader* b = blocks_;
        detachBlock(b);
        std::free(b);
        --liveBlocks;
    }
}

void CallScope::attachBlock(BlockHeader* b) {
    b->owner = this;
    b->prev = nullptr;
    b->next = blocks_;
    if (blocks_ != nullptr) blocks_->prev = b;
    blocks_ = b;
    ++blockCount_;
    blockBytes_ += b->size;
}

// Subtracts the size stored in the header, so that size must not change while the block is
// attached.
void CallScope::detachBlock(BlockHeader* b) {
    if (b->prev != nullptr) b->prev->next = b->next;
    else blocks_ = b->next;
    if (b->next != nullptr) b->next->prev = b->prev;
    b->prev = b->next = nullptr;
    b->owner = nullptr;
    --blockCount_;
    blockBytes_ -= b->size;
}

void CallScope::attachArray(qlArray* a) {
    a->owner = this;
    a->prev = nullptr;
    a->next = arrays_;
    if (arrays_ != nullptr) arrays_->prev = a;
    arrays_ = a;
}

void CallScope::detachArray(qlArray* a) {
    if (a->prev != nullptr) a->prev->next = a->next;
    else arrays_ = a->next;
    if (a->next != nullptr) a->next->prev = a->prev;
    a->prev = a->next = nullptr;
    a->owner = nullptr;
}

// Array bookkeeping shared with array.cpp.
void noteArrayCreated(qlArray* a) {
    ++liveArrays;
    if (currentScope != nullptr) currentScope->attachArray(a);
}

void noteArrayDestroyed() { --liveArrays; }

}  // namespace ql

using ql::BlockHeader;

extern "C" {

void* qlMalloc(size_t bytes) {
    // The size test stands first, so a request whose total would wrap around is refused without
    // using up one of the seam's allowed allocations.
    if (bytes > SIZE_MAX - sizeof(BlockHeader) || !ql::allocationMayProceed()) return nullptr;
    // A zero-byte request still gets one payload byte, though the header records 0.
    auto* h = static_cast<BlockHeader*>(std::malloc(sizeof(BlockHeader) + (bytes ? bytes : 1)));
    if (h == nullptr) return nullptr;
    h->size = bytes;
    h->prev = h->next = nullptr;
    h->owner = nullptr;
    ++ql::liveBlocks;
    if (ql::currentScope != nullptr) ql::currentScope->attachBlock(h);
    return ql::payloadOf(h);
}

void* qlCalloc(size_t count, size_t size) {
    // Dividing avoids computing a product that has already overflowed; the zero test guards the
    // division.
    if (size != 0 && count > SIZE_MAX / size) return nullptr;
    void* p = qlMalloc(count * size);
    if (p != nullptr) std::memset(p, 0, count * size);
    return p;
}

void* qlRealloc(void* block, size_t bytes) {
    if (block == nullptr) return qlMalloc(bytes);
    if (bytes > SIZE_MAX - sizeof(BlockHeader) || !ql::allocationMayProceed()) return nullptr;
    BlockHeader* h = ql::headerOf(block);
    ql::CallScope* owner = h->owner;
    // realloc may move the header, which would leave the neighbours' links pointing at the old
    // address, so the block is unlinked first. It later rejoins its original owner, even when
    // another scope is current by then.
    if (owner != nullptr) owner->detachBlock(h);
    auto* moved = static_cast<BlockHeader*>(std::realloc(h, sizeof(BlockHeader) + (bytes ? bytes : 1)));
    if (moved == nullptr) {
        // A failed realloc leaves the old block valid with its size unchanged, so it goes back on
        // the list.
        if (owner != nullptr) owner->attachBlock(h);
        return nullptr;
    }
    moved->size = bytes;
    if (owner != nullptr) owner->attachBlock(moved);
    return ql::payloadOf(moved);
}

void qlFree(void* block) {
    if (block == nullptr) return;
    BlockHeader* h = ql::headerOf(block);
    if (h->owner != nullptr) h->owner->detachBlock(h);
    std::free(h);
    --ql::liveBlocks;
}

}  // extern "C"
