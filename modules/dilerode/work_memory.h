// Work memory of one call: buffers from the host allocator, checked when taken, and the
// owners of neighbourhoods and walkers. Each is released by its owner's destructor; qlFree
// takes a block out of the call's accounting, so releasing while an error unwinds never
// collides with the host reclaiming what is left.
#pragma once

#include <cstddef>
#include <memory>

#include "errors.h"
#include "host_interface.h"
#include "neighborhood.h"

struct HostFree {
    void operator()(void* block) const { qlFree(block); }
};

template <typename T>
using WorkBuffer = std::unique_ptr<T[], HostFree>;

// A zeroed buffer of count elements; ends the call when the host has no memory left.
template <typename T>
WorkBuffer<T> makeWorkBuffer(std::size_t count) {
    void* block = qlCalloc(count, sizeof(T));
    if (block == nullptr) raiseOutOfMemory();
    return WorkBuffer<T>(static_cast<T*>(block));
}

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
