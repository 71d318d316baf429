// The per-class routine on its own: the queue is seeded only where the two scans left an
// element that can still raise a neighbour, and an element is queued again only when raised.
#include <gtest/gtest.h>

#include <vector>

#include "call_scope.h"
#include "neighborhood.h"
#include "reconstruct.h"

namespace {

struct QueueCase {
    const char* name;
    int32_t rows, cols;
    std::vector<double> marker, mask;  // column-major
    std::vector<double> expected;      // column-major
    int64_t pushes;
};

TEST(GeofillpakQueue, OnlyWhatTheScansCannotReachIsQueued) {
    const std::vector<QueueCase> cases = {
        // The scans finish the job: nothing is queued.
        {"row spreading both ways", 1, 6, {0, 3, 0, 0, 0, 0}, {5, 5, 5, 0, 7, 7}, {3, 3, 3, 0, 0, 0}, 0},
        // Rows 9 9 / 9 0 / 9 0 under rows 0 5 / 0 0 / 0 0: the anti-raster scan queues row 2,
        // column 1, whose pop raises row 3, column 1, which is queued once more.
        {"path against both scans", 3, 2, {0, 0, 0, 5, 0, 0}, {9, 9, 9, 9, 0, 0}, {5, 5, 5, 5, 0, 0}, 2},
    };
    for (const QueueCase& c : cases) {
        SCOPED_TRACE(c.name);
        ql::CallScope scope;
        const int32_t dims[2] = {c.rows, c.cols};
        Neighborhood* nh = fullNeighborhood(2);
        NeighborWalker* preceding = createWalker(nh, dims, 2, DROP_CENTER | DROP_FOLLOWING);
        NeighborWalker* following = createWalker(nh, dims, 2, DROP_CENTER | DROP_PRECEDING);
        NeighborWalker* all = createWalker(nh, dims, 2, DROP_CENTER);
        std::vector<double> I = c.marker;
        EXPECT_EQ(reconstruct(I.data(), c.mask.data(), int32_t(I.size()), all, preceding, following), c.pushes);
        EXPECT_EQ(I, c.expected);
        freeWalker(preceding);
        freeWalker(following);
        freeWalker(all);
        freeNeighborhood(nh);
    }
}

}  // namespace
