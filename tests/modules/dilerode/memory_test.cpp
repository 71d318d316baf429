// Every method, with each of its allocations failing in turn, ends with an out-of-memory error,
// and the call that gets every allocation frees all it took (strict mode).
#include <gtest/gtest.h>

#include <set>

#include "allocation_failures.h"
#include "dilerode_call.h"

namespace {

// Each case owns its image and mask; the loop passes borrowed raw pointers, so the table must
// outlive the calls. withM decides whether a fifth input, M, follows the height.
struct AllocationCase {
    const char* method;
    pak::ArrayPtr image;
    pak::ArrayPtr mask;
    bool withM;
};

TEST(DilerodeMemory, EachFailedAllocationIsAnOutOfMemoryErrorAndTheFullCallFreesAll) {
    // An allocation can fail in code reporting under any of these three identifiers, and the test
    // accepts each without tying it to a method.
    const std::set<std::string> outOfMemory{"Images:dilerode:outOfMemory", "Images:neighborhood:outOfMemory",
                                            "ql:array:outOfMemory"};
    AllocationCase cases[] = {
        {"dilate_binary", pak::makeLogical({4, 4}, std::vector<uint8_t>(16, 1)), pak::makeScalar(8), false},
        {"erode_binary", pak::makeLogical({4, 4}, std::vector<uint8_t>(16, 1)), pak::makeScalar(8), false},
        {"dilate_binary_packed", pak::makeArray<uint32_t>({2, 3}, std::vector<uint32_t>(6, 5)),
         pak::makeArray<double>({3, 3}, std::vector<double>(9, 1.0)), false},
        {"erode_binary_packed", pak::makeArray<uint32_t>({2, 3}, std::vector<uint32_t>(6, 5)),
         pak::makeArray<double>({3, 3}, std::vector<double>(9, 1.0)), true},
        {"dilate_gray_flat", pak::makeArray<uint8_t>({5, 6}),
         pak::makeArray<double>({1, 5}, std::vector<double>(5, 1.0)), false},
        {"erode_gray_flat", pak::makeArray<int16_t>({5, 6}),
         pak::makeArray<double>({3, 3}, std::vector<double>(9, 1.0)), false},
        {"dilate_binary", pak::makeLogical({40, 5}, std::vector<uint8_t>(200, 1)),
         pak::makeArray<double>({3, 3}, std::vector<double>(9, 1.0)), false},
        {"erode_binary", pak::makeLogical({4, 3, 3}, std::vector<uint8_t>(36, 1)),
         pak::makeArray<double>({3, 3, 3}, std::vector<double>(27, 1.0)), false},
        {"dilate_gray_flat", pak::makeArray<uint8_t>({6, 7}),
         pak::makeArray<double>({5, 5}, std::vector<double>(25, 1.0)), false},
        {"erode_gray_flat", pak::makeArray<uint8_t>({9, 6}),
         pak::makeArray<double>({6, 1}, std::vector<double>(6, 1.0)), false},
        {"dilate_gray_nonflat", pak::makeArray<float>({5, 6}),
         pak::makeArray<double>({2, 3}, std::vector<double>(6, 1.0)), false},
        {"erode_gray_nonflat", pak::makeArray<uint16_t>({5, 6}),
         pak::makeArray<double>({2, 3}, std::vector<double>(6, 1.0)), false},
    };
    for (const AllocationCase& c : cases) {
        SCOPED_TRACE(c.method);
        pak::ArrayPtr name = pak::makeString(c.method);
        // The height takes the mask's dimensions, so it fits every case: 1x1 for the scalar 8, 5x5
        // for the largest 2-D mask.
        pak::ArrayPtr height = pak::makeArray<double>(pak::dimsOf(c.mask.get()));
        // The packed images have 2 words per column, so 64 = 2 * 32 makes every bit a valid row.
        pak::ArrayPtr m = pak::makeScalar(64);
        // These pointers are borrowed, so name, height and m must stay alive until the repeated
        // calls below are done.
        std::vector<const qlArray*> inputs{name.get(), c.image.get(), c.mask.get(), height.get()};
        if (c.withM) inputs.push_back(m.get());

        // The inputs are built outside the lambda, so that repeating it repeats the call but not
        // their construction.
        const AllocationFailureRun run = failEachAllocationInTurn([&] { return pak::call("dilerode", inputs); });
        for (const pak::CallResult& r : run.failures) EXPECT_TRUE(outOfMemory.count(r.identifier)) << r;
        // The method name's text, the result and the work buffers: several allocations each.
        const size_t failures = run.failures.size();
        // With no failures recorded the loop above would check nothing and pass, so a minimum is
        // required for every case.
        EXPECT_GE(failures, 2u);
    }
}

}  // namespace
