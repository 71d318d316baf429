// Makes each allocation of a call fail in turn: the first, then the second, and so on, until
// the call gets all it asks for. After a failed call no block and no array may be left: the
// runtime reclaims them, so that check guards the runtime; what guards the module is the
// identifier of each failure, and the last, successful call, which module tests run in strict
// mode, so a block the module forgets to free on its normal path fails that call.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "call_scope.h"
#include "pak.h"

struct AllocationFailureRun {
    std::vector<pak::CallResult> failures;  // in order: the n-th failed with allocation n refused
    pak::CallResult success;                // the first call that got every allocation it asked for
    bool succeeded = false;
};

// `call` makes one call and returns its result; it must not allocate outside the call itself,
// since allocations made before it count against the budget too.
template <typename Call>
AllocationFailureRun failEachAllocationInTurn(Call&& call, int64_t maxAllocations = 1000) {
    AllocationFailureRun run;
    for (int64_t allowed = 0; allowed <= maxAllocations; ++allowed) {
        const int64_t blocks = ql::liveBlockCount();
        const int64_t arrays = ql::liveArrayCount();
        const int64_t dataBlocks = ql::liveArrayDataBlockCount();
        ql::failAllocationsAfter(allowed);
        pak::CallResult r = call();
        ql::failAllocationsAfter(-1);
        if (r.ok) {
            run.success = std::move(r);
            run.succeeded = true;
            break;
        }
        EXPECT_EQ(ql::liveBlockCount(), blocks) << "after " << allowed << " allocations: " << r;
        EXPECT_EQ(ql::liveArrayCount(), arrays) << "after " << allowed << " allocations: " << r;
        EXPECT_EQ(ql::liveArrayDataBlockCount(), dataBlocks) << "after " << allowed << " allocations: " << r;
        run.failures.push_back(std::move(r));
    }
    EXPECT_TRUE(run.succeeded) << "the call never succeeded within " << maxAllocations << " allocations";
    return run;
}
