#include "array_storage.h"
#include "zero_fill.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace ql {

namespace {

constexpr std::size_t HUGE_PAGE = std::size_t{2} << 20;
// Keeps payloads 64-byte aligned, so vector loads of a row never straddle a cache line needlessly.
constexpr std::size_t HEADER_BYTES = 64;
constexpr std::size_t MAX_CACHED_BLOCKS = 8;

// In front of every payload. `mapping` is null for heap blocks; for mapped blocks it is the
// start of the mapping and `capacity` the payload bytes it can hold.
struct StorageHeader {
    void* mapping;
    std::size_t mappingBytes;
    std::size_t capacity;
};
static_assert(sizeof(StorageHeader) <= HEADER_BYTES);

StorageHeader* headerOf(void* payload) {
    return reinterpret_cast<StorageHeader*>(static_cast<char*>(payload) - HEADER_BYTES);
}

class StorageCache {
public:
    // The smallest cached block that holds `bytes` without wasting more than half of itself.
    void* take(std::size_t bytes) {
        std::lock_guard<std::mutex> lock(mutex_);
        std::size_t best = blocks_.size();
        for (std::size_t k = 0; k < blocks_.size(); ++k) {
            const std::size_t capacity = headerOf(blocks_[k])->capacity;
            if (capacity >= bytes && capacity / 2 <= bytes &&
                (best == blocks_.size() || capacity < headerOf(blocks_[best])->capacity))
                best = k;
        }
        if (best == blocks_.size()) return nullptr;
        void* block = blocks_[best];
        blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(best));
        bytes_ -= headerOf(block)->capacity;
        return block;
    }

    bool keep(void* block) {
        const std::size_t capacity = headerOf(block)->capacity;
        std::lock_guard<std::mutex> lock(mutex_);
        if (blocks_.size() >= MAX_CACHED_BLOCKS || bytes_ + capacity > STORAGE_CACHE_BYTES) return false;
        blocks_.push_back(block);  // the vector reserved its room up front, so this cannot throw
        bytes_ += capacity;
        return true;
    }

    std::vector<void*> takeAll() {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<void*> all;
        all.swap(blocks_);
        blocks_.reserve(MAX_CACHED_BLOCKS);
        bytes_ = 0;
        return all;
    }

    std::size_t bytes() {
        std::lock_guard<std::mutex> lock(mutex_);
        return bytes_;
    }

    StorageCache() { blocks_.reserve(MAX_CACHED_BLOCKS); }

private:
    std::mutex mutex_;
    std::vector<void*> blocks_;
    std::size_t bytes_ = 0;
};

StorageCache& cache() {
    static StorageCache* instance = new StorageCache;  // outlives arrays destroyed at exit
    return *instance;
}

void unmap(void* payload) {
    const StorageHeader* h = headerOf(payload);
    ::munmap(h->mapping, h->mappingBytes);
}

// A fresh mapping whose payload starts on a huge-page boundary, so the kernel can back it
// with 2 MiB pages (fresh anonymous pages are zero).
void* mapZeroed(std::size_t bytes) {
    const std::size_t payloadBytes = (bytes + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE;
    if (payloadBytes < bytes || payloadBytes > SIZE_MAX - 2 * HUGE_PAGE) return nullptr;
    const std::size_t mappingBytes = payloadBytes + 2 * HUGE_PAGE;
    void* mapping = ::mmap(nullptr, mappingBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED) return nullptr;
    // The header sits in the page before the aligned payload.
    const auto start = reinterpret_cast<std::uintptr_t>(mapping) + HEADER_BYTES;
    char* payload = reinterpret_cast<char*>((start + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE);
    ::madvise(payload, payloadBytes, MADV_HUGEPAGE);  // advice only: without it the block still works
    *headerOf(payload) = {mapping, mappingBytes, payloadBytes};
    return payload;
}

}  // namespace

void* allocateZeroedStorage(std::size_t bytes) {
    if (bytes >= LARGE_STORAGE_BYTES) {
        if (void* reused = cache().take(bytes)) {
            zeroFill(reused, bytes);  // only what the caller asked for is read
            return reused;
        }
        return mapZeroed(bytes);
    }
    if (bytes > SIZE_MAX - HEADER_BYTES) return nullptr;
    void* raw = nullptr;
    if (::posix_memalign(&raw, HEADER_BYTES, HEADER_BYTES + (bytes > 0 ? bytes : 1)) != 0) return nullptr;
    std::memset(raw, 0, HEADER_BYTES + bytes);
    char* payload = static_cast<char*>(raw) + HEADER_BYTES;
    headerOf(payload)->mapping = nullptr;
    return payload;
}

void releaseStorage(void* block) {
    if (block == nullptr) return;
    StorageHeader* h = headerOf(block);
    if (h->mapping == nullptr) {
        std::free(h);
        return;
    }
    if (!cache().keep(block)) unmap(block);
}

std::size_t cachedStorageBytes() { return cache().bytes(); }

void releaseCachedStorage() {
    for (void* block : cache().takeAll()) unmap(block);
}

}  // namespace ql
