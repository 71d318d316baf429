// Offsets that can never land inside the image are dropped, the rest kept in order, and a
// walker over the kept ones yields exactly what a walker over all of them yields.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "call_scope.h"
#include "neighbor_owners.h"
#include "pak.h"
#include "reachable_offsets.h"

namespace {

using Vectors = std::vector<std::vector<int32_t>>;
using Hits = std::vector<std::pair<int32_t, int32_t>>;  // (linear index, offset vector's row in `all`)

Vectors vectorsOf(const Neighborhood* nh) {
    Vectors out;
    for (int32_t i = 0; i < nh->numNeighbors; ++i)
        out.emplace_back(nh->offsets + i * nh->numDims, nh->offsets + (i + 1) * nh->numDims);
    return out;
}

Vectors reachableOf(const qlArray* domain, const pak::Dims& image) {
    const NeighborhoodPtr nh(neighborhoodFromDomain(domain, CENTER_MIDDLE_LOW));
    keepReachableOffsets(nh.get(), image.data(), int32_t(image.size()));
    return vectorsOf(nh.get());
}

TEST(ReachableOffsets, OffsetsPastTheImageInAnyDimensionAreDropped) {
    ql::CallScope scope;
    pak::ArrayPtr eight = pak::makeScalar(26);
    // A 3-D connectivity on a 2-D image keeps the offsets that stay in its one plane.
    const Vectors plane = reachableOf(eight.get(), {5, 5});
    ASSERT_EQ(plane.size(), 9u);
    for (const auto& v : plane) EXPECT_EQ(v[2], 0);
    // A 5 x 5 mask on a 2 x 3 image: rows -1 .. 1 and columns -2 .. 2 remain, in mask order.
    pak::ArrayPtr square = pak::makeArray<double>({5, 5}, std::vector<double>(25, 1.0));
    Vectors expected;
    for (int32_t c = -2; c <= 2; ++c)
        for (int32_t r = -1; r <= 1; ++r) expected.push_back({r, c});
    EXPECT_EQ(reachableOf(square.get(), {2, 3}), expected);
    EXPECT_EQ(reachableOf(square.get(), {1, 1}), (Vectors{{0, 0}}));
    EXPECT_EQ(reachableOf(square.get(), {9, 9}).size(), 25u);
    EXPECT_EQ(scope.blockCount(), 0u);
}

Hits walkAll(const Neighborhood* nh, const pak::Dims& image, unsigned flags) {
    const WalkerPtr w(createWalker(nh, image.data(), int32_t(image.size()), flags));
    const Vectors offsets = vectorsOf(nh);
    Hits hits;
    int32_t n = 1;
    for (int32_t s : image) n *= s;
    for (int32_t p = 0; p < n; ++p) {
        walkerMoveTo(w.get(), p);
        int32_t q, which;
        while (walkerNextNeighbor(w.get(), &q, &which)) hits.emplace_back(q, which);
        hits.emplace_back(-1, p);  // where one pixel's list ends
    }
    return hits;
}

// The kept list's neighbour numbers mapped back to the full list's, by their vectors.
Hits renumbered(Hits hits, const Vectors& kept, const Vectors& all) {
    for (auto& [q, which] : hits)
        if (q >= 0) which = int32_t(std::find(all.begin(), all.end(), kept[size_t(which)]) - all.begin());
    return hits;
}

TEST(ReachableOffsets, WalkersOverTheKeptOffsetsYieldWhatWalkersOverAllYield) {
    ql::CallScope scope;
    std::mt19937 rng(5);
    const std::vector<pak::Dims> images = {{1, 1}, {1, 7}, {6, 1}, {4, 5}, {3, 4, 2}};
    for (const pak::Dims& image : images) {
        for (int t = 0; t < 4; ++t) {
            const pak::Dims maskDims = {int32_t(1 + rng() % 13), int32_t(1 + rng() % 11), int32_t(1 + rng() % 3)};
            std::vector<double> mask(size_t(maskDims[0] * maskDims[1] * maskDims[2]));
            for (double& m : mask) m = rng() % 3 == 0;
            pak::ArrayPtr domain = pak::makeArray<double>(maskDims, mask);
            const NeighborhoodPtr all(neighborhoodFromDomain(domain.get(), CENTER_MIDDLE_LOW));
            const NeighborhoodPtr kept(neighborhoodFromDomain(domain.get(), CENTER_MIDDLE_LOW));
            keepReachableOffsets(kept.get(), image.data(), int32_t(image.size()));
            for (unsigned flags : {0u, DROP_CENTER, DROP_CENTER | DROP_FOLLOWING, DROP_CENTER | DROP_PRECEDING})
                EXPECT_EQ(renumbered(walkAll(kept.get(), image, flags), vectorsOf(kept.get()), vectorsOf(all.get())),
                          walkAll(all.get(), image, flags))
                    << "image of " << image.size() << " dimensions, flags " << flags;
        }
    }
    EXPECT_EQ(scope.blockCount(), 0u);
}

}  // namespace
