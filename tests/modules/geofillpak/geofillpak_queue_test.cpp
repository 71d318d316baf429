// The queue is seeded only where the two scans left an element that can still raise a
// neighbour, and an element is queued again only when raised: the work, seen through the
// allocations the call needs (the queue doubles as it fills), does not grow with the image when
// the scans alone settle it, and the hand-worked path against both scans is settled by it.
#include <gtest/gtest.h>

#include <vector>

#include "allocation_failures.h"
#include "module_test.h"

namespace {

// Allocations one call needs: the calls before the first that succeeds.
size_t allocationsOf(const std::vector<const qlArray*>& inputs) {
    return failEachAllocationInTurn([&] { return pak::call("geofillpak", inputs); }).failures.size();
}

// A relief whose marker lies a fixed depth below it, so the scans reach the fixed point.
std::vector<uint8_t> relief(size_t n) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = uint8_t((uint32_t(i) * 2654435761u) >> 24);
    return v;
}

std::vector<uint8_t> lowered(std::vector<uint8_t> v) {
    for (auto& x : v) x = x > 32 ? uint8_t(x - 32) : 0;
    return v;
}

TEST(GeofillpakQueue, ScansThatSettleEverythingLeaveTheQueueAtItsFirstBlock) {
    size_t small = 0;
    for (int32_t side : {8, 256}) {
        SCOPED_TRACE(side);
        const std::vector<uint8_t> J(side * side, 200);
        std::vector<uint8_t> I(J.size(), 0);
        I[0] = 100;  // spreads over the whole flat mask within the two scans
        pak::ArrayPtr marker = pak::makeArray<uint8_t>({side, side}, I);
        pak::ArrayPtr mask = pak::makeArray<uint8_t>({side, side}, J);
        const size_t allocations = allocationsOf({marker.get(), mask.get()});
        if (small == 0) small = allocations;
        EXPECT_EQ(allocations, small);  // 1024 times the pixels, not one allocation more
    }
}

TEST(GeofillpakQueue, TheQueueGrowsOnlyWithThePixelsTheScansCannotReach) {
    const int32_t side = 256;
    const std::vector<uint8_t> J = relief(size_t(side) * side);
    pak::ArrayPtr mask = pak::makeArray<uint8_t>({side, side}, J);
    pak::ArrayPtr shallow = pak::makeArray<uint8_t>({side, side}, lowered(J));
    // One raised corner under a serpentine of walls needs the queue for most pixels.
    std::vector<uint8_t> walls = J, corner(J.size(), 0);
    walls[0] = corner[0] = 255;
    for (int32_t c = 15; c < side; c += 16)
        for (int32_t r = 0; r < side; ++r)
            if (r != ((c / 16) % 2 == 0 ? side - 1 : 0)) walls[size_t(r) + size_t(side) * c] = 0;
    pak::ArrayPtr wallMask = pak::makeArray<uint8_t>({side, side}, walls);
    pak::ArrayPtr cornerMarker = pak::makeArray<uint8_t>({side, side}, corner);
    const size_t settledByScans = allocationsOf({shallow.get(), mask.get()});
    const size_t needingTheQueue = allocationsOf({cornerMarker.get(), wallMask.get()});
    EXPECT_GT(needingTheQueue, settledByScans + 3);   // several doublings
    EXPECT_LT(needingTheQueue, settledByScans + 20);  // but bounded by the image, as doubling gives
}

// Rows 9 9 / 9 0 / 9 0 under rows 0 5 / 0 0 / 0 0: the scans leave row 3, column 1 at 0, and
// only the propagation raises it.
TEST(GeofillpakQueue, APathAgainstBothScansIsSettledByThePropagation) {
    pak::ArrayPtr marker = pak::makeArray<double>({3, 2}, {0, 0, 0, 5, 0, 0});
    pak::ArrayPtr mask = pak::makeArray<double>({3, 2}, {9, 9, 9, 9, 0, 0});
    pak::CallResult r = pak::call("geofillpak", {marker.get(), mask.get()});
    ASSERT_TRUE(succeeded(r));
    EXPECT_EQ(pak::values<double>(r.output()), (std::vector<double>{5, 5, 5, 5, 0, 0}));
}

}  // namespace
