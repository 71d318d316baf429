// Zero-filled data blocks of host arrays. Large blocks are mapped with transparent huge pages
// and, once an array is destroyed, kept in a small per-process cache, so that creating a large
// result costs one zero fill over resident pages (on several threads when large) instead of a
// page fault per 4 KiB. Fresh mappings are zero already and are not filled again. Every block
// handed out is zero-filled whichever way it was obtained.
#pragma once

#include <cstddef>

namespace ql {

// Null when memory is exhausted; a zero-byte request still gives a distinct block.
void* allocateZeroedStorage(std::size_t bytes);
// Takes a block from allocateZeroedStorage (or null) back.
void releaseStorage(void* block);

// Blocks of at least this many bytes are mapped and may be cached.
constexpr std::size_t LARGE_STORAGE_BYTES = std::size_t{1} << 20;
// The cache never holds more than this in total; larger blocks go straight back to the system.
constexpr std::size_t STORAGE_CACHE_BYTES = std::size_t{256} << 20;

// What the cache holds now, and a way to give all of it back (a host under memory pressure).
std::size_t cachedStorageBytes();
void releaseCachedStorage();

}  // namespace ql
