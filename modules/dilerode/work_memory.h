// Work memory of one call: buffers from the host allocator, checked when taken, and the
// owners of neighbourhoods and walkers. Each is released by its owner's destructor; qlFree
// takes a block out of the call's accounting, so releasing while an error unwinds never
// collides with the host reclaiming what is left.
#pragma once

#include <cstddef>
#include <memory>

#include "errors.h"
#include "host_buffer.h"
#include "host_interface.h"
#include "neighborhood.h"

struct NeighborhoodFree {
    void operator()(Neighborhood* nh) const { freeNeighborhood(nh); }
};
using NeighborhoodPtr = std::unique_ptr<Neighborhood, NeighborhoodFree>;

struct WalkerFree {
    void operator()(NeighborWalker* w) const { freeWalker(w); }
};
using WalkerPtr = std::unique_ptr<NeighborWalker, WalkerFree>;

// The walker of a DOMAIN over an image's size, centred as every method here centres masks;
// `reflect` negates the offsets first (the grayscale dilations gather through x - o).
WalkerPtr walkerForImage(const qlArray* domain, const qlArray* image, bool reflect);

// A block of `count` elements whose contents the caller writes before reading (no zeroing).
template <typename T>
HostBuffer<T> makeUninitialisedHostBuffer(std::size_t count) {
    return HostBuffer<T>(static_cast<T*>(checkedRealloc(nullptr, count, sizeof(T), OUT_OF_MEMORY_ID)));
}
