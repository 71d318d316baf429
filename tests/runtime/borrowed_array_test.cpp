// Arrays over the caller's data: shape checks, reading in place, freeing only the shell, and
// a module that hands one back hands back a copy.
#include <gtest/gtest.h>

#include <vector>

#include "borrowed_array.h"
#include "call_scope.h"
#include "host_error.h"
#include "module_test.h"
#include "pak.h"

namespace {

// Checks arrays laid over a vector the test owns: reading through the caller's pointer, destroying
// the array without its data, passing it through a module call, and refusing bad requests. The
// vector must outlive the array, which holds only its address. Live array counts taken before and
// after show that the array object itself goes away.
const std::string PROBE = std::string(PROBE_DIR) + "/probe_module.so";

TEST(BorrowedArray, ReadsTheCallersBlockInPlaceAndLeavesItToTheCaller) {
    std::vector<int16_t> data{1, 2, 3, 4, 5, 6};
    // The trailing 1 is dropped from the reported shape, so {2, 3, 1} reads back as {2, 3}.
    const int32_t dims[3] = {2, 3, 1};
    const int64_t arrays = ql::liveArrayCount();
    {
        pak::ArrayPtr a(qlCreateBorrowedArray(3, dims, qlINT16_CLASS, data.data()));
        EXPECT_EQ(qlGetData(a.get()), data.data());
        EXPECT_EQ(pak::dimsOf(a.get()), (pak::Dims{2, 3}));
        EXPECT_EQ(qlGetClassID(a.get()), qlINT16_CLASS);
        EXPECT_EQ(qlGetImagData(a.get()), nullptr);
        EXPECT_EQ(ql::liveArrayCount(), arrays + 1);
    }
    // Freeing the caller's vector block here would be an invalid free (the sanitizer tree sees it).
    EXPECT_EQ(ql::liveArrayCount(), arrays);
    EXPECT_EQ(data[5], 6);
}

TEST(BorrowedArray, AModuleHandingItBackHandsBackACopy) {
    std::vector<double> data{1, 2, 3};
    const int32_t dims[2] = {3, 1};
    pak::ArrayPtr a(qlCreateBorrowedArray(2, dims, qlDOUBLE_CLASS, data.data()));
    pak::ArrayPtr command = pak::makeString("echo");
    pak::CallResult r = pak::call(PROBE, {command.get(), a.get()});
    ASSERT_TRUE(succeeded(r));
    // The probe puts its input straight into the output slot, so a differing address shows that
    // the host made the copy.
    EXPECT_NE(qlGetData(r.output(0)), data.data());
    EXPECT_EQ(pak::values<double>(r.output(0)), data);
}

TEST(BorrowedArray, RefusesWhatItCannotHold) {
    double x = 0;
    // 65536 * 65536 is 2^32 elements, which wraps to 0 in 32-bit arithmetic. Only one double backs
    // them, so the refusal has to come before any data is read.
    const int32_t dims[2] = {65536, 65536};
    const int32_t one[2] = {1, 1};
    struct Case {
        const int32_t* dims;
        qlClassID classId;
        const void* data;
        const char* identifier;
    } cases[] = {
        {dims, qlUINT8_CLASS, &x, "ql:array:tooLarge"},
        {one, qlCHAR_CLASS, &x, "ql:array:invalidClass"},
        {one, qlCELL_CLASS, &x, "ql:array:invalidClass"},
        {one, qlDOUBLE_CLASS, nullptr, "ql:array:noData"},
    };
    for (const Case& c : cases) {
        try {
            qlDestroyArray(qlCreateBorrowedArray(2, c.dims, c.classId, c.data));
            ADD_FAILURE() << c.identifier << " expected";
        } catch (const ql::HostError& e) {
            EXPECT_EQ(e.identifier(), c.identifier);
        }
    }
}

}  // namespace
