// The pixel queue: order, growth of full and wrapped blocks, and its memory on every path.
#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <string>
#include <vector>

#include "call_scope.h"
#include "sequencepak.h"
#include "unit_error.h"

namespace {

class PixelQueueTest : public ::testing::Test {
protected:
    void TearDown() override { ql::failAllocationsAfter(-1); }
    ql::CallScope scope_;
};

std::vector<int32_t> drain(PixelQueue& q) {
    std::vector<int32_t> out;
    while (q.length > 0) out.push_back(q.pop());
    return out;
}

std::vector<int32_t> range(int32_t first, int32_t count) {
    std::vector<int32_t> v(count);
    for (int32_t i = 0; i < count; ++i) v[i] = first + i;
    return v;
}

const std::string OUT_OF_MEMORY = "Images:sequencepak:outOfMemory|Out of memory.";

TEST_F(PixelQueueTest, StartsEmpty) {
    PixelQueue q;
    EXPECT_EQ(q.length, 0);
}

// Pushes past the first block, with and without the queue wrapped round its block, come out
// first in, first out.
TEST_F(PixelQueueTest, GrowthKeepsTheOrderOfAFullAndOfAWrappedQueue) {
    for (int32_t popped : {0, 10}) {
        SCOPED_TRACE(popped);
        PixelQueue q;
        for (int32_t i = 0; i < popped; ++i) q.push(i);
        for (int32_t i = 0; i < popped; ++i) EXPECT_EQ(q.pop(), i);
        for (int32_t i = 0; i < 17; ++i) q.push(1000 + i);
        EXPECT_EQ(q.length, 17);
        EXPECT_EQ(drain(q), range(1000, 17));
    }
}

// No allocation per element: the block doubles, so 2^k times the first block's room takes
// k + 1 allocations, and one index more takes one more.
TEST_F(PixelQueueTest, TheBlockDoublesSoAllocationsGrowWithTheLogarithmOfTheLength) {
    const auto fills = [](int32_t count, int64_t allocations) {
        ql::failAllocationsAfter(allocations);
        const std::string error = errorOf([count] {
            PixelQueue q;
            for (int32_t i = 0; i < count; ++i) q.push(i);
        });
        ql::failAllocationsAfter(-1);
        return error == "no error";
    };
    EXPECT_TRUE(fills(16 * 64, 7));
    EXPECT_FALSE(fills(16 * 64 + 1, 7));
    EXPECT_TRUE(fills(16 * 64 + 1, 8));
}

TEST_F(PixelQueueTest, RepeatedIndicesArePoppedEachTime) {
    PixelQueue q;
    q.push(7);
    q.push(7);
    q.push(3);
    EXPECT_EQ(drain(q), (std::vector<int32_t>{7, 7, 3}));
}

TEST_F(PixelQueueTest, KeepsFirstInFirstOutThroughManyGrowths) {
    std::mt19937 rng(11);
    PixelQueue q;
    std::deque<int32_t> expected;
    int32_t next = 0;
    for (int step = 0; step < 20000; ++step) {
        // Pushes outnumber pops, so the queue wraps and grows many times.
        if (rng() % 3 != 0 || expected.empty()) {
            q.push(next);
            expected.push_back(next++);
        } else {
            ASSERT_EQ(q.pop(), expected.front());
            expected.pop_front();
        }
        ASSERT_EQ(q.length, int32_t(expected.size()));
    }
    EXPECT_GE(q.capacity, q.length);
    EXPECT_EQ(q.capacity & (q.capacity - 1), 0);  // 16 * 2^k
    EXPECT_EQ(drain(q), std::vector<int32_t>(expected.begin(), expected.end()));
}

TEST_F(PixelQueueTest, AQueueThatNeverGrowsAllocatesOnceAndReleasesOnce) {
    const std::size_t before = scope_.blockCount();
    ql::failAllocationsAfter(1);  // a second allocation would fail the pushes
    {
        PixelQueue q;
        EXPECT_EQ(scope_.blockCount(), before + 1);
        for (int32_t i = 0; i < 16; ++i) q.push(i);
        EXPECT_EQ(drain(q), range(0, 16));
    }
    EXPECT_EQ(scope_.blockCount(), before);
}

TEST_F(PixelQueueTest, ConstructionWithoutMemoryFails) {
    ql::failAllocationsAfter(0);
    EXPECT_EQ(errorOf([] { PixelQueue q; }), OUT_OF_MEMORY);
    EXPECT_EQ(scope_.blockCount(), 0u);
}

TEST_F(PixelQueueTest, GrowthWithoutMemoryFailsAndTheOldBlockIsReleasedOnce) {
    const int64_t live = ql::liveBlockCount();
    ql::failAllocationsAfter(1);
    EXPECT_EQ(errorOf([] {
                  PixelQueue q;
                  for (int32_t i = 0; i < 17; ++i) q.push(i);
              }),
              OUT_OF_MEMORY);
    // Released by the destructor while unwinding, not left for the scope to reclaim.
    EXPECT_EQ(scope_.blockCount(), 0u);
    EXPECT_EQ(ql::liveBlockCount(), live);
}

TEST_F(PixelQueueTest, AnErrorInTheOwnerReleasesTheBlock) {
    EXPECT_EQ(errorOf([] {
                  PixelQueue q;
                  q.push(1);
                  pakErrMsgIdAndTxt("Test:owner:failed", "%s", "Owner failed.");
              }),
              "Test:owner:failed|Owner failed.");
    EXPECT_EQ(scope_.blockCount(), 0u);
}

TEST_F(PixelQueueTest, DoublingPastTheIndexRangeIsOutOfMemory) {
    PixelQueue q;
    // Pretend the queue is full at 2^30 slots; growth must refuse before touching memory.
    q.capacity = 1 << 30;
    q.length = q.capacity;
    EXPECT_EQ(errorOf([&] { q.push(1); }), OUT_OF_MEMORY);
    EXPECT_EQ(q.capacity, 1 << 30);
    q.capacity = 16;
    q.length = 0;
}

}  // namespace
