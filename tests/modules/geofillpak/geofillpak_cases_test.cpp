// geofillpak on small hand-worked inputs: spreading, borders of the mask, scan order,
// connectivity, signed and logical classes.
#include <gtest/gtest.h>

#include <vector>

#include "module_test.h"
#include "pak.h"

namespace {

// Row-major text of a matrix (easier to read in a table) to column-major values.
template <typename T>
std::vector<T> byRows(int32_t rows, int32_t cols, const std::vector<T>& rowMajor) {
    // Each list must hold rows * cols values, as the loops index by the dimensions. In a 2 x 3
    // matrix, the first value of the second row moves from place 3 to place 1.
    std::vector<T> v(rowMajor.size());
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < cols; ++c) v[r + rows * c] = rowMajor[r * cols + c];
    return v;
}

// One row of the table below; marker, mask and expected share the same rows x cols shape.
struct Case {
    const char* name;
    int32_t rows, cols;
    std::vector<double> marker, mask;  // row-major
    double connectivity;               // 0 here means "two inputs only"
    std::vector<double> expected;      // row-major
};

// Marker values spread to neighbours, and the mask caps them at each pixel on the way. In the case
// where the mask limits the value, 8 moves right under 8, 6, 9, 2: it drops to 6, stays 6 under
// the 9 because the height is already lost, and ends as 2. A zero in the mask therefore blocks the
// way, which keeps the 7s of the first case at 0.
TEST(GeofillpakCases, HandWorkedReconstructions) {
    // Stands for leaving out the third argument. It has to differ from every connectivity the
    // table passes, and 0 is one of those.
    const double TWO_INPUTS = -1;
    const std::vector<Case> cases = {
        {"spreads both ways and stops at a zero",
         1,
         6,
         {0, 3, 0, 0, 0, 0},
         {5, 5, 5, 0, 7, 7},
         TWO_INPUTS,
         {3, 3, 3, 0, 0, 0}},
        {"fills around a wall from the top right",
         3,
         3,
         {0, 0, 5, 0, 0, 0, 0, 0, 0},
         {9, 0, 9, 9, 0, 9, 9, 9, 9},
         TWO_INPUTS,
         {5, 0, 5, 5, 0, 5, 5, 5, 5}},
        {"a path against both scans needs the queue",
         3,
         2,
         {0, 5, 0, 0, 0, 0},
         {9, 9, 9, 0, 9, 0},
         TWO_INPUTS,
         {5, 5, 5, 0, 5, 0}},
        {"diagonal step with all eight neighbours", 2, 2, {5, 0, 0, 0}, {9, 0, 0, 9}, TWO_INPUTS, {5, 0, 0, 5}},
        {"no diagonal step with connectivity 4", 2, 2, {5, 0, 0, 0}, {9, 0, 0, 9}, 4, {5, 0, 0, 0}},
        {"connectivity 8 given as a third input", 2, 2, {5, 0, 0, 0}, {9, 0, 0, 9}, 8, {5, 0, 0, 5}},
        {"connectivity 1 keeps the marker", 2, 2, {5, 0, 0, 0}, {9, 9, 9, 9}, 1, {5, 0, 0, 0}},
        {"connectivity 0 keeps the marker", 2, 2, {5, 0, 0, 0}, {9, 9, 9, 9}, 0, {5, 0, 0, 0}},
        {"mask limits the spread value", 1, 4, {8, 0, 0, 0}, {8, 6, 9, 2}, TWO_INPUTS, {8, 6, 6, 2}},
        {"3-D connectivity on a 2-D image", 2, 2, {5, 0, 0, 0}, {9, 0, 0, 9}, 26, {5, 0, 0, 5}},
    };
    for (const Case& c : cases) {
        // All cases share the assertions below, so the name is what tells a failing one apart.
        SCOPED_TRACE(c.name);
        pak::ArrayPtr marker = pak::makeArray<double>({c.rows, c.cols}, byRows(c.rows, c.cols, c.marker));
        pak::ArrayPtr mask = pak::makeArray<double>({c.rows, c.cols}, byRows(c.rows, c.cols, c.mask));
        pak::ArrayPtr conn = pak::makeScalar(c.connectivity);
        pak::CallResult r = c.connectivity == TWO_INPUTS
                                ? pak::call("geofillpak", {marker.get(), mask.get()})
                                : pak::call("geofillpak", {marker.get(), mask.get(), conn.get()});
        // Ends the test before the output of a failed call is read; the remaining cases are then
        // not run.
        ASSERT_TRUE(succeeded(r));
        EXPECT_EQ(pak::dimsOf(r.output()), (pak::Dims{c.rows, c.cols}));
        EXPECT_EQ(pak::values<double>(r.output()), byRows(c.rows, c.cols, c.expected));
    }
}

// The 0 is the larger marker value and spreads over the -1, giving 0 in both places. Compared as
// unsigned bytes, -1 would count as 255, win over the 0 and be cut to the mask's 5.
TEST(GeofillpakCases, SignedClassesCompareAsSigned) {
    pak::ArrayPtr marker = pak::makeArray<int8_t>({1, 2}, {-1, 0});
    pak::ArrayPtr mask = pak::makeArray<int8_t>({1, 2}, {5, 5});
    pak::CallResult r = pak::call("geofillpak", {marker.get(), mask.get()});
    ASSERT_TRUE(succeeded(r));
    EXPECT_EQ(pak::values<int8_t>(r.output()), (std::vector<int8_t>{0, 0}));

    // Here -5 is the highest marker value and passes to both sides, where the masks 0 and -1 leave
    // room for it. The outer values need more than 16 bits.
    pak::ArrayPtr m32 = pak::makeArray<int32_t>({1, 3}, {-70000, -5, -90000});
    pak::ArrayPtr j32 = pak::makeArray<int32_t>({1, 3}, {0, -5, -1});
    r = pak::call("geofillpak", {m32.get(), j32.get()});
    ASSERT_TRUE(succeeded(r));
    EXPECT_EQ(pak::values<int32_t>(r.output()), (std::vector<int32_t>{-5, -5, -5}));
}

// 0xFFFFFFF0 must rank above the 0 next to it and arrive unchanged. As a signed number it would be
// -16 and lose to the 0, and single precision would round it to 2^32.
TEST(GeofillpakCases, UnsignedClassesUseTheirWholeRange) {
    pak::ArrayPtr marker = pak::makeArray<uint32_t>({2, 1}, {0xFFFFFFF0u, 0});
    pak::ArrayPtr mask = pak::makeArray<uint32_t>({2, 1}, {0xFFFFFFF0u, 0xFFFFFFFFu});
    pak::CallResult r = pak::call("geofillpak", {marker.get(), mask.get()});
    ASSERT_TRUE(succeeded(r));
    EXPECT_EQ(pak::values<uint32_t>(r.output()), (std::vector<uint32_t>{0xFFFFFFF0u, 0xFFFFFFF0u}));
}

TEST(GeofillpakCases, LogicalResultMarksTheRegionsReachedFromTheMarker) {
    // Two regions of the mask; the marker touches only the left one.
    const std::vector<uint8_t> mask = byRows<uint8_t>(3, 5, {1, 1, 0, 1, 1, 0, 1, 0, 0, 1, 1, 1, 0, 1, 1});
    // The only set pixel is the bottom left one. Column 2 of the mask is all zero, so even
    // diagonal steps cannot reach the right region, while the left one fills up to its top row.
    const std::vector<uint8_t> marker = byRows<uint8_t>(3, 5, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0});
    pak::ArrayPtr I = pak::makeLogical({3, 5}, marker);
    pak::ArrayPtr J = pak::makeLogical({3, 5}, mask);
    pak::CallResult r = pak::call("geofillpak", {I.get(), J.get()});
    ASSERT_TRUE(succeeded(r));
    // The values alone cannot show this, since a uint8 array could hold the same ones and zeros.
    EXPECT_TRUE(qlIsLogical(r.output()));
    EXPECT_EQ(pak::values<uint8_t>(r.output()), byRows<uint8_t>(3, 5, {1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0, 0}));
}

TEST(GeofillpakCases, InputsAreLeftUntouched) {
    const std::vector<double> marker = {0, 3, 0}, mask = {5, 5, 5};
    pak::ArrayPtr I = pak::makeArray<double>({1, 3}, marker);
    pak::ArrayPtr J = pak::makeArray<double>({1, 3}, mask);
    pak::CallResult r = pak::call("geofillpak", {I.get(), J.get()});
    ASSERT_TRUE(succeeded(r));
    // The result has to differ from the marker 0 3 0, otherwise an unchanged marker would not show
    // that the work was done on a separate array.
    EXPECT_EQ(pak::values<double>(r.output()), (std::vector<double>{3, 3, 3}));
    EXPECT_EQ(pak::values<double>(I.get()), marker);
    EXPECT_EQ(pak::values<double>(J.get()), mask);
}

}  // namespace
