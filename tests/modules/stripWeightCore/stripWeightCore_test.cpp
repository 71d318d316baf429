// stripWeightCore: the argument checks in order, the index guard, and the weighted sums against
// a plain loop.
#include <gtest/gtest.h>

#include <complex>
#include <random>

#include "module_test.h"

namespace {

using pak::ArrayPtr;
using pak::Dims;

// Argument order is image, weights, indices, and the pointers are only borrowed, so the caller's
// ArrayPtr objects must outlive the call. Tests that need a wrong number of arguments use
// pak::call directly.
pak::CallResult resize(const qlArray* a, const qlArray* w, const qlArray* i) {
    return pak::call("stripWeightCore", {a, w, i});
}

TEST(StripWeightCore, EachOutputRowIsTheMeanOfTwoInputRows) {
    // Columns 1 2 3 4 and 10 20 30 40; output row j averages rows j and j + 1.
    ArrayPtr a = pak::makeArray<double>({4, 2}, {1, 2, 3, 4, 10, 20, 30, 40});
    // Weights and indices are P x Q: one row per tap, one column per output row. Here two taps
    // serve each of three output rows.
    ArrayPtr w = pak::makeArray<double>({2, 3}, std::vector<double>(6, 0.5));
    // Data is column-major and indices count from zero, so the columns are the row pairs (0, 1),
    // (1, 2) and (2, 3).
    ArrayPtr i = pak::makeArray<int32_t>({2, 3}, {0, 1, 1, 2, 2, 3});
    pak::CallResult r = resize(a.get(), w.get(), i.get());
    ASSERT_TRUE(succeeded(r));
    EXPECT_EQ(pak::dimsOf(r.output()), (Dims{3, 2}));
    EXPECT_FALSE(qlIsComplex(r.output()));
    // The first value is 0.5 * 1 + 0.5 * 2 = 1.5 and the last is 0.5 * 30 + 0.5 * 40 = 35. All of
    // these are exact in binary, so plain equality is enough.
    EXPECT_EQ(pak::values<double>(r.output()), (std::vector<double>{1.5, 2.5, 3.5, 15, 25, 35}));
}

// The checks run in a fixed order and the first failing one decides the error.
TEST(StripWeightCore, ArgumentErrorsInOrder) {
    ArrayPtr a = pak::makeArray<double>({4, 2});
    ArrayPtr a4d = pak::makeArray<double>({2, 2, 2, 2});
    ArrayPtr aSingle = pak::makeArray<float>({4, 2});
    ArrayPtr aSparse = pak::makeSparse(4, 2);
    ArrayPtr w = pak::makeArray<double>({2, 3});
    ArrayPtr w3d = pak::makeArray<double>({2, 3, 2});
    ArrayPtr wSingle = pak::makeArray<float>({2, 3});
    ArrayPtr wSparse = pak::makeSparse(2, 3);
    ArrayPtr i = pak::makeArray<int32_t>({2, 3});
    // Paired with the 2-D weights this gives the size error, not the indices error, although it is
    // three-dimensional. The expected order therefore has the number of index dimensions show up
    // through the size comparison.
    ArrayPtr i3d = pak::makeArray<int32_t>({2, 3, 2});
    ArrayPtr iDouble = pak::makeArray<double>({2, 3});
    // The class is already int32, so sparse storage is the only reason left to refuse it.
    ArrayPtr iSparse = pak::makeSparse(2, 3, qlINT32_CLASS);
    // It has six elements like the weights, so comparing element counts would not be enough to
    // refuse it.
    ArrayPtr iOther = pak::makeArray<int32_t>({3, 2});

    const std::string notThree = "Images:stripWeight:notThreeArgs";
    const std::string image = "Images:stripWeight:invalidImage";
    const std::string dims = "Images:stripWeight:tooManyDims";
    const std::string weights = "Images:stripWeight:badWeights";
    const std::string indices = "Images:stripWeight:badIndices";
    const std::string size = "Images:stripWeight:sizeMismatch";
    // Several rows break more than one rule on purpose. With a single image, single weights and
    // double indices, the image error must win; moving a check in the module would change which
    // identifier comes back.
    const struct {
        std::vector<const qlArray*> inputs;
        std::string identifier;
        std::string message;
    } cases[] = {
        {{a.get(), w.get()}, notThree, "Three input arguments expected"},
        {{a.get(), w.get(), i.get(), i.get()}, notThree, "Three input arguments expected"},
        {{}, notThree, "Three input arguments expected"},
        {{aSingle.get(), wSingle.get(), iDouble.get()}, image, "First input must be a full double array."},
        {{aSparse.get(), w.get(), i.get()}, image, "First input must be a full double array."},
        {{a4d.get(), wSingle.get(), i.get()}, dims, "First input must be two- or three-dimensional."},
        {{a.get(), wSingle.get(), iDouble.get()}, weights, "Weights must be a full two-dimensional double array."},
        {{a.get(), w3d.get(), i3d.get()}, weights, "Weights must be a full two-dimensional double array."},
        {{a.get(), wSparse.get(), i.get()}, weights, "Weights must be a full two-dimensional double array."},
        {{a.get(), w.get(), iDouble.get()}, indices, "Indices must be a full two-dimensional int32 array."},
        {{a.get(), w.get(), iSparse.get()}, indices, "Indices must be a full two-dimensional int32 array."},
        {{a.get(), w.get(), i3d.get()}, size, "Weights and indices must be the same size."},
        {{a.get(), w.get(), iOther.get()}, size, "Weights and indices must be the same size."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message + " with " + std::to_string(c.inputs.size()) + " inputs");
        EXPECT_TRUE(failedWith(pak::call("stripWeightCore", c.inputs), c.identifier, c.message));
    }
}

// Four image rows make 0 to 3 the valid range, so 4 is the first index past the end and -1 the
// first before it.
TEST(StripWeightCore, IndicesOutsideTheRowsAreRefused) {
    ArrayPtr a = pak::makeArray<double>({4, 2});
    ArrayPtr w = pak::makeArray<double>({2, 2});
    const struct {
        // Element e of the 2 x 2 array sits at (e % 2, e / 2), which gives the position in the
        // message: the 4 is element 3, at (1, 1), and the -1 is element 1, at (1, 0). The value
        // 2147483647 is the largest int32, so adding one to it in int32 would overflow.
        std::vector<int32_t> indices;
        std::string message;
    } cases[] = {
        {{0, 1, 2, 4}, "Index 4 at weight (1, 1) is outside the image rows 0 to 3."},
        {{0, -1, 2, 3}, "Index -1 at weight (1, 0) is outside the image rows 0 to 3."},
        {{0, 1, 2147483647, 3}, "Index 2147483647 at weight (0, 1) is outside the image rows 0 to 3."},
    };
    for (const auto& c : cases) {
        ArrayPtr i = pak::makeArray<int32_t>({2, 2}, c.indices);
        EXPECT_TRUE(failedWith(resize(a.get(), w.get(), i.get()), "Images:stripWeight:indexOutOfRange", c.message));
    }
    // An image without columns reads no index, so nothing is refused.
    ArrayPtr noColumns = pak::makeArray<double>({4, 0});
    ArrayPtr wild = pak::makeArray<int32_t>({2, 2}, {9, 9, 9, 9});
    pak::CallResult r = resize(noColumns.get(), w.get(), wild.get());
    ASSERT_TRUE(succeeded(r));
    // The row count still comes from the two columns of the weights, even though there is nothing
    // to fill.
    EXPECT_EQ(pak::dimsOf(r.output()), (Dims{2, 0}));
    // Neither does an image with no rows when there are no taps.
    ArrayPtr noRows = pak::makeArray<double>({0, 3});
    ArrayPtr noTaps = pak::makeArray<double>({0, 2});
    ArrayPtr noTapIndices = pak::makeArray<int32_t>({0, 2});
    r = resize(noRows.get(), noTaps.get(), noTapIndices.get());
    ASSERT_TRUE(succeeded(r));
    // Two output rows times three columns give six sums without terms, each zero.
    EXPECT_EQ(pak::values<double>(r.output()), std::vector<double>(6, 0.0));
}

TEST(StripWeightCore, ZeroTapsGiveZerosAndZeroRowsGiveNothing) {
    ArrayPtr a = pak::makeArray<double>({3, 2}, {1, 2, 3, 4, 5, 6});
    // P = 0 and Q = 4: each output row exists but adds up no taps.
    ArrayPtr w0 = pak::makeArray<double>({0, 4});
    ArrayPtr i0 = pak::makeArray<int32_t>({0, 4});
    pak::CallResult r = resize(a.get(), w0.get(), i0.get());
    ASSERT_TRUE(succeeded(r));
    EXPECT_EQ(pak::dimsOf(r.output()), (Dims{4, 2}));
    EXPECT_EQ(pak::values<double>(r.output()), std::vector<double>(8, 0.0));

    // Now P = 2 and Q = 0, so there are taps but no output rows, and the result keeps only its two
    // columns.
    ArrayPtr wq0 = pak::makeArray<double>({2, 0});
    ArrayPtr iq0 = pak::makeArray<int32_t>({2, 0});
    r = resize(a.get(), wq0.get(), iq0.get());
    ASSERT_TRUE(succeeded(r));
    EXPECT_EQ(pak::dimsOf(r.output()), (Dims{0, 2}));
    EXPECT_TRUE(qlIsEmpty(r.output()));
}

// Plain reference: B(j, c) = sum over t of A(I(t, j), c) * W(t, j), in increasing t.
std::vector<double> plainResize(const std::vector<double>& a, int32_t M, int32_t columns, const std::vector<double>& w,
                                const std::vector<int32_t>& idx, int32_t P, int32_t Q) {
    // The cast makes the product a size_t, and the vector starts out as zeros.
    std::vector<double> b(static_cast<size_t>(Q) * columns);
    for (int32_t c = 0; c < columns; ++c)
        for (int32_t j = 0; j < Q; ++j) {
            double s = 0.0;
            // Column c of the image starts at c * M and the taps of output row j start at j * P.
            // In the first test, c = 1 and j = 2 read a[4 + 2] and a[4 + 3], giving 30 * 0.5 + 40
            // * 0.5 = 35.
            for (int32_t t = 0; t < P; ++t) s += a[c * M + idx[j * P + t]] * w[j * P + t];
            b[c * Q + j] = s;
        }
    return b;
}

TEST(StripWeightCore, MatchesThePlainLoopOnRandomData) {
    std::mt19937 rng(12345);
    std::uniform_real_distribution<double> value(-100.0, 100.0);
    // The shapes include a single element, more output rows than input rows (64 to 128) and more
    // taps than image rows (13 over 5), where indices must repeat.
    const struct {
        int32_t M, N, K, P, Q;
        bool complex;
    } shapes[] = {
        {1, 1, 1, 1, 1, false},  {7, 3, 1, 3, 5, false}, {16, 5, 1, 4, 9, true},    {9, 4, 3, 5, 6, false},
        {20, 2, 4, 8, 11, true}, {5, 6, 2, 13, 3, true}, {64, 3, 1, 7, 128, false}, {3, 1, 5, 2, 1, true},
    };
    for (const auto& s : shapes) {
        SCOPED_TRACE(testing::Message() << s.M << "x" << s.N << "x" << s.K << " P=" << s.P << " Q=" << s.Q);
        // The planes of a 3-D image are treated as further columns, so the reference loop needs no
        // third dimension.
        const int32_t columns = s.N * s.K;
        std::vector<double> re(static_cast<size_t>(s.M) * columns), im(re.size());
        for (double& x : re) x = value(rng);
        for (double& x : im) x = value(rng);
        std::vector<double> w(static_cast<size_t>(s.P) * s.Q);
        std::vector<int32_t> idx(w.size());
        // Both ends of this distribution are included, hence M - 1.
        std::uniform_int_distribution<int32_t> row(0, s.M - 1);
        for (size_t e = 0; e < w.size(); ++e) {
            w[e] = value(rng) / 37.0;
            idx[e] = row(rng);
        }
        // A single plane is described with two dimensions, and the size check on the output
        // expects the same form.
        const Dims dims = s.K > 1 ? Dims{s.M, s.N, s.K} : Dims{s.M, s.N};
        ArrayPtr a = s.complex ? pak::makeComplex<double>(dims, re, im) : pak::makeArray<double>(dims, re);
        // Only the real parts of the weights count, so give them imaginary parts to ignore.
        ArrayPtr wa = pak::makeComplex<double>({s.P, s.Q}, w, std::vector<double>(w.size(), 1e6));
        ArrayPtr ia = pak::makeArray<int32_t>({s.P, s.Q}, idx);
        pak::CallResult r = resize(a.get(), wa.get(), ia.get());
        ASSERT_TRUE(succeeded(r));
        EXPECT_EQ(pak::dimsOf(r.output()), s.K > 1 ? (Dims{s.Q, s.N, s.K}) : (Dims{s.Q, s.N}));
        // The weights are complex in each case, so this also shows that only the image decides
        // whether the output is complex.
        EXPECT_EQ(qlIsComplex(r.output()), s.complex);
        // The comparison is exact, and floating-point addition depends on order, so the kernel
        // must add its taps in the order of the reference loop.
        EXPECT_EQ(pak::values<double>(r.output()), plainResize(re, s.M, columns, w, idx, s.P, s.Q));
        if (s.complex) {
            // Real weights never mix the two parts, so the imaginary output is the same sum run
            // over the imaginary input.
            EXPECT_EQ(pak::imagValues<double>(r.output()), plainResize(im, s.M, columns, w, idx, s.P, s.Q));
        }
    }
}

}  // namespace
