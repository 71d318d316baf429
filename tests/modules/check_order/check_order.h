// The order of a module's argument checks, pinned pair by pair: for each two neighbouring checks
// of the module's ordered list, a call that breaks both must report the earlier one. A call is
// described by a small struct of the module's own (Call, with `pak::CallResult call() const`);
// each check is a change to a valid Call that breaks that check alone. Every pair is run three
// ways: each change alone gives its own error (so the changes are what they claim), and both
// together give the earlier error. Changes are applied later-first, so the earlier change
// wins where both touch one input; a list names only pairs whose changes leave each other broken.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "module_test.h"
#include "pak.h"

template <typename Call>
struct Check {
    const char* identifier;
    std::function<void(Call&)> breaks;
};

template <typename Call>
void expectEarlierCheckReported(const std::vector<Check<Call>>& order) {
    ASSERT_TRUE(succeeded(Call{}.call())) << "the unchanged call must pass every check";
    for (size_t k = 0; k + 1 < order.size(); ++k) {
        const Check<Call>& earlier = order[k];
        const Check<Call>& later = order[k + 1];
        Call first, second, both;
        earlier.breaks(first);
        later.breaks(second);
        later.breaks(both);
        earlier.breaks(both);
        EXPECT_TRUE(failedWithId(first.call(), earlier.identifier)) << earlier.identifier << " alone";
        EXPECT_TRUE(failedWithId(second.call(), later.identifier)) << later.identifier << " alone";
        EXPECT_TRUE(failedWithId(both.call(), earlier.identifier))
            << earlier.identifier << " must be reported before " << later.identifier;
    }
}

// Inputs for pak::call from owned arrays.
inline std::vector<const qlArray*> raw(const std::vector<pak::ArrayPtr>& arrays) {
    std::vector<const qlArray*> r;
    for (const pak::ArrayPtr& a : arrays) r.push_back(a.get());
    return r;
}
