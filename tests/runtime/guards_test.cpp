// The runtime's guards against sizes that wrap, allocations that cannot be had and paths that
// are not modules: each refuses cleanly and leaves nothing alive.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <string>

#include "call_scope.h"
#include "host_runtime.h"
#include "module_test.h"
#include "pak.h"

namespace {

struct LiveCounts {
    int64_t arrays = ql::liveArrayCount();
    int64_t blocks = ql::liveBlockCount();
    int64_t dataBlocks = ql::liveArrayDataBlockCount();
    bool operator==(const LiveCounts&) const = default;
};

// Four sizes of 65536 multiply to 2^64, which a 64-bit product wraps to 0: an empty array.
TEST(Guards, AnElementCountThatWrapsIsRefusedNotEmpty) {
    const int32_t wraps[4] = {65536, 65536, 65536, 65536};
    const int32_t wrapsWithZero[5] = {65536, 65536, 65536, 65536, 0};
    const std::function<qlArray*()> creators[] = {
        [&] { return qlCreateNumericArray(4, wraps, qlUINT8_CLASS, qlREAL); },
        [&] { return qlCreateLogicalArray(4, wraps); },
        [&] { return qlCreateCellArray(4, wraps); },
        [&] { return qlCreateNumericArray(5, wrapsWithZero, qlDOUBLE_CLASS, qlREAL); },
    };
    const LiveCounts before;
    for (const auto& create : creators) {
        try {
            pak::ArrayPtr a(create());
            ADD_FAILURE() << "made an array of " << qlGetNumberOfElements(a.get()) << " elements";
        } catch (const ql::HostError& e) {
            EXPECT_EQ(e.identifier(), "ql:array:tooLarge");
        }
    }
    EXPECT_EQ(LiveCounts{}, before);
}

// The header each block carries must not make a huge request small again.
TEST(Guards, AllocationSizesThatOverflowWithTheHeaderAreRefused) {
    const LiveCounts before;
    for (const size_t bytes : {SIZE_MAX, SIZE_MAX - 1, SIZE_MAX - 15, SIZE_MAX - 31, SIZE_MAX - 63}) {
        SCOPED_TRACE(bytes);
        EXPECT_EQ(qlMalloc(bytes), nullptr);
        EXPECT_EQ(qlCalloc(1, bytes), nullptr);
    }
    EXPECT_EQ(qlCalloc(SIZE_MAX / 2 + 1, 2), nullptr);  // the product wraps to 0
    void* kept = qlMalloc(8);
    ASSERT_NE(kept, nullptr);
    static_cast<char*>(kept)[7] = 'k';
    EXPECT_EQ(qlRealloc(kept, SIZE_MAX - 7), nullptr);
    EXPECT_EQ(static_cast<char*>(kept)[7], 'k');  // a refused resize leaves the block as it was
    qlFree(kept);
    EXPECT_EQ(LiveCounts{}, before);
}

// A copy of a nested array that runs out of memory part-way leaves none of its parts alive.
TEST(Guards, ADuplicateFailingPartWayLeavesNothingAlive) {
    std::vector<pak::ArrayPtr> inner;
    inner.push_back(pak::makeComplex<double>({2, 2}, {1, 2, 3, 4}, {4, 3, 2, 1}));
    inner.push_back(pak::makeString("deep"));
    std::vector<pak::ArrayPtr> outer;
    outer.push_back(pak::makeArray<int16_t>({3, 1}, {1, 2, 3}));
    outer.push_back(pak::makeCell(std::move(inner)));
    outer.push_back(pak::makeLogical({1, 2}, {1, 0}));
    const pak::ArrayPtr nested = pak::makeCell(std::move(outer));

    int failures = 0;
    for (int64_t allowed = 0;; ++allowed) {
        const LiveCounts before;
        ql::failAllocationsAfter(allowed);
        qlArray* copy = nullptr;
        try {
            copy = qlDuplicateArray(nested.get());
        } catch (const ql::HostError& e) {
            EXPECT_EQ(e.identifier(), "ql:array:outOfMemory");
        }
        ql::failAllocationsAfter(-1);
        if (copy != nullptr) {
            qlDestroyArray(copy);
            break;
        }
        ++failures;
        EXPECT_EQ(LiveCounts{}, before) << "after " << allowed << " allocations";
        ASSERT_LT(allowed, 100);
    }
    EXPECT_GE(failures, 5);  // each of the copy's five data blocks was refused in turn
}

TEST(Guards, BadAllocInsideACallIsOutOfMemory) {
    const LiveCounts before;
    EXPECT_TRUE(failedWith(pak::call(std::string(PROBE_DIR) + "/probe_module.so", {pak::makeString("badAlloc").get()}),
                           "pak:call:outOfMemory", "Out of memory."));
    EXPECT_EQ(LiveCounts{}, before);
}

// strict mode counts blocks, not bytes: one block of no bytes left behind fails the call.
TEST(Guards, StrictModeRefusesALeftZeroByteBlock) {
    const LiveCounts before;
    EXPECT_TRUE(failedWith(pak::call(std::string(PROBE_DIR) + "/probe_module.so", {pak::makeString("leakZero").get()}),
                           "pak:strict:unfreedMemory", "The module left 1 block(s) of 0 bytes unfreed."));
    EXPECT_EQ(LiveCounts{}, before);
}

// A folder is no module file, named by path or found by name along the search path.
TEST(Guards, AFolderIsNoModule) {
    char folder[] = "/tmp/pak-guard-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const std::string byName = std::string(folder) + "/folderModule.so";
    ASSERT_EQ(::mkdir(byName.c_str(), 0700), 0);

    EXPECT_TRUE(failedWithId(pak::call(folder, {}), "pak:load:fileNotFound"));
    EXPECT_TRUE(failedWithId(pak::call(byName, {}), "pak:load:fileNotFound"));
    const char* saved = std::getenv("PAK_MODULE_PATH");
    const std::string previous = saved != nullptr ? saved : "";
    ::setenv("PAK_MODULE_PATH", folder, 1);
    const pak::CallResult found = pak::call("folderModule", {});
    if (saved != nullptr) ::setenv("PAK_MODULE_PATH", previous.c_str(), 1);
    else ::unsetenv("PAK_MODULE_PATH");
    EXPECT_TRUE(failedWithId(found, "pak:load:moduleNotFound"));

    ::rmdir(byName.c_str());
    ::rmdir(folder);
}

}  // namespace
