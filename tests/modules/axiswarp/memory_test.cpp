// Each allocation of a call failing in turn ends it with an out-of-memory error and leaves no
// host block or array behind.
#include <gtest/gtest.h>

#include <set>

#include "allocation_failures.h"
#include "warp_call.h"

namespace {

using namespace warptest;
using pak::ArrayPtr;

TEST(AxiswarpMemory, EveryFailedAllocationEndsTheCallCleanly) {
    const std::set<std::string> outOfMemory{"Images:axiswarp:outOfMemory", "ql:array:outOfMemory"};
    std::vector<ArrayPtr> perDim;
    perDim.push_back(kernel(1, {1, 0}));
    perDim.push_back(kernel(2, {1, 0.5, 0.25, 0}));
    WarpArgs cases[] = {
        // Complex uint8 3 x 4 x 2 source, two transform dimensions with their own kernels, per-slice F.
        {pak::makeComplex<uint8_t>({3, 4, 2}, std::vector<uint8_t>(24, 7), std::vector<uint8_t>(24, 9)),
         pak::makeArray<double>({2, 2, 2}, {1, 2.5, 1, 2, 1.25, 1, 3, 4}), row({1, 2}), row({1, 2}), row({3, 4, 2}),
         row({2, 2, 2}), pak::makeArray<double>({2, 1}, {3, 4}), resampler(cellOf(std::move(perDim)), "symmetric")},
        // The fast route: a real 8 x 8 x 2 source, bilinear in two dimensions, "symmetric".
        {pak::makeArray<uint8_t>({8, 8, 2}, std::vector<uint8_t>(128, 5)),
         pak::makeArray<double>({4, 2, 2}, {1, 2.5, 3, 9, 1, 1, 2, 8, 1, 2, 3, 4, 5, 6, 7, 9}), row({1, 2}),
         row({1, 2}), row({8, 8, 2}), row({4, 2, 2}), pak::makeScalar(1), resampler(kernel(1, {1, 0}), "symmetric")},
        // Nearest neighbour along one dimension, no fill values.
        {pak::makeArray<double>({1, 4}, {1, 2, 3, 4}), pak::makeArray<double>({3, 1}, {1, 2, 9}), row({2}), row({1}),
         row({1, 4}), row({3}), emptyDouble(), resampler(emptyDouble(), "fill")},
    };
    for (const WarpArgs& w : cases) {
        const std::vector<const qlArray*> inputs = w.inputs();
        const AllocationFailureRun run = failEachAllocationInTurn([&] { return pak::call("axiswarp", inputs); });
        for (const pak::CallResult& r : run.failures) EXPECT_TRUE(outOfMemory.count(r.identifier)) << r;
        EXPECT_GE(run.failures.size(), 10u);  // layouts, kernels, stencil, counters, buffers and B
    }
}

}  // namespace
