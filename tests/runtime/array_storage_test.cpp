// Large array data: every array starts zero-filled even when its block is reused from the
// cache, the cache stays within its bound, and refused allocations are still refused.
#include <gtest/gtest.h>

#include <cstring>

#include "array_storage.h"
#include "call_scope.h"
#include "host_error.h"
#include "pak.h"
#include "thread_count.h"
#include "zero_fill.h"

namespace {

using pak::ArrayPtr;

constexpr int32_t LARGE_DOUBLES = static_cast<int32_t>(ql::LARGE_STORAGE_BYTES / sizeof(double)) * 3;

bool allZero(const qlArray* a) {
    const auto* bytes = static_cast<const unsigned char*>(qlGetData(a));
    const size_t count = static_cast<size_t>(qlGetNumberOfElements(a)) * static_cast<size_t>(qlGetElementSize(a));
    for (size_t k = 0; k < count; ++k)
        if (bytes[k] != 0) return false;
    return true;
}

TEST(ArrayStorage, AReusedLargeBlockStartsZeroFilled) {
    ql::releaseCachedStorage();
    const void* first = nullptr;
    {
        ArrayPtr dirty = pak::makeArray<double>({LARGE_DOUBLES, 1});
        first = qlGetData(dirty.get());
        std::memset(qlGetData(dirty.get()), 0xA5, static_cast<size_t>(LARGE_DOUBLES) * sizeof(double));
    }
    EXPECT_GE(ql::cachedStorageBytes(), static_cast<size_t>(LARGE_DOUBLES) * sizeof(double));
    // A slightly smaller array takes the same block; the tail it does not use stays dirty.
    ArrayPtr again = pak::makeArray<double>({LARGE_DOUBLES - 7, 1});
    EXPECT_EQ(qlGetData(again.get()), first);
    EXPECT_TRUE(allZero(again.get()));
    EXPECT_EQ(ql::cachedStorageBytes(), 0u);
}

// Reused blocks filled on one thread and in pieces on several: sizes about the threshold and
// one that ends inside a piece, at every thread count.
TEST(ArrayStorage, ReusedBlocksOfEverySizeStartZeroFilledAtEveryThreadCount) {
    const size_t threshold = ql::PARALLEL_ZERO_FILL_BYTES;
    const size_t sizes[] = {threshold - 8, threshold, threshold + (std::size_t{3} << 20) + 24};
    for (int32_t threads : {1, 2, 3, 8}) {
        pak::setThreadCount(threads);
        for (size_t bytes : sizes) {
            ql::releaseCachedStorage();
            const auto doubles = static_cast<int32_t>(bytes / sizeof(double));
            const void* first = nullptr;
            {
                ArrayPtr dirty = pak::makeArray<double>({doubles, 1});
                first = qlGetData(dirty.get());
                std::memset(qlGetData(dirty.get()), 0x5A, bytes);
            }
            ArrayPtr again = pak::makeArray<double>({doubles, 1});
            ASSERT_EQ(qlGetData(again.get()), first);
            EXPECT_TRUE(allZero(again.get())) << bytes << " bytes at " << threads << " threads";
        }
    }
    pak::setThreadCount(0);
}

TEST(ArrayStorage, BothBlocksOfALargeComplexArrayStartZeroFilled) {
    for (int round = 0; round < 2; ++round) {
        ArrayPtr a = pak::makeNumeric(qlDOUBLE_CLASS, {LARGE_DOUBLES, 1}, true);
        EXPECT_TRUE(allZero(a.get()));
        const auto* imag = static_cast<const double*>(qlGetImagData(a.get()));
        for (int32_t k = 0; k < LARGE_DOUBLES; ++k) ASSERT_EQ(imag[k], 0.0);
        std::memset(qlGetData(a.get()), 0xFF, static_cast<size_t>(LARGE_DOUBLES) * sizeof(double));
        std::memset(qlGetImagData(a.get()), 0xFF, static_cast<size_t>(LARGE_DOUBLES) * sizeof(double));
    }
}

TEST(ArrayStorage, TheCacheStaysWithinItsBound) {
    ql::releaseCachedStorage();
    const int32_t side = 4096;  // 128 MiB of doubles each
    {
        std::vector<ArrayPtr> many;
        for (int k = 0; k < 4; ++k) many.push_back(pak::makeArray<double>({side, side}));
    }
    EXPECT_LE(ql::cachedStorageBytes(), ql::STORAGE_CACHE_BYTES);
    EXPECT_GT(ql::cachedStorageBytes(), 0u);
    ql::releaseCachedStorage();
    EXPECT_EQ(ql::cachedStorageBytes(), 0u);
}

TEST(ArrayStorage, RefusedAllocationsAreRefusedForLargeArraysToo) {
    { ArrayPtr warm = pak::makeArray<double>({LARGE_DOUBLES, 1}); }  // a block in the cache
    const int64_t arrays = ql::liveArrayCount();
    ql::failAllocationsAfter(0);
    EXPECT_THROW(pak::makeArray<double>({LARGE_DOUBLES, 1}), ql::HostError);
    ql::failAllocationsAfter(-1);
    EXPECT_EQ(ql::liveArrayCount(), arrays);
}

}  // namespace
