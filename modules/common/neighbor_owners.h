// Owners of neighbourhoods and walkers: each is released by its owner's destructor, on the
// normal path and while an error unwinds the call alike (qlFree takes a block out of the
// call's accounting, so the host never reclaims it a second time).
#pragma once

#include <memory>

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

// The walker of a DOMAIN over an image's size, centred as the morphology methods centre masks;
// `reflect` negates the offsets first (the grayscale dilations gather through x - o).
WalkerPtr walkerForImage(const qlArray* domain, const qlArray* image, bool reflect);
