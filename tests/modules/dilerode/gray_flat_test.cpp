// Flat grayscale methods: the line path and the walker path against the reference and
// against each other, class identities, and the refused classes.
#include <gtest/gtest.h>

#include "dilerode_call.h"
#include "reference.h"

namespace {

using dilerode_test::run;

// Runs dilate_gray_flat and erode_gray_flat, which take the maximum and minimum over a window, and
// checks them in three ways: against hand-worked values, against ref::flat, and the line path
// against the walker path. For the last, runDims and runValues build one run of ones in two forms,
// a plain line and a mask with an empty second row or column, and both results must agree. result
// must be asked for the class of the image, since it reads output 0 as T. Images are listed down
// the columns.
template <typename T>
std::vector<T> result(const pak::CallResult& r) {
    return pak::values<T>(r.output(0));
}

TEST(DilerodeGrayFlat, RowWindowsOnBothPaths) {
    // Row 0 is 1 5 2 0 0 9 and row 1 is all zeros, so a window that strayed into the other row
    // would leave a nonzero value in row 1.
    pak::ArrayPtr image = pak::makeArray<uint8_t>({2, 6}, {1, 0, 5, 0, 2, 0, 0, 0, 0, 0, 9, 0});
    pak::ArrayPtr five = pak::makeArray<double>({1, 5}, std::vector<double>(5, 1.0));   // line path
    pak::ArrayPtr three = pak::makeArray<double>({1, 3}, std::vector<double>(3, 1.0));  // walker path
    pak::CallResult byFive = run("dilate_gray_flat", image.get(), five.get());
    pak::CallResult byThree = run("dilate_gray_flat", image.get(), three.get());
    ASSERT_TRUE(succeeded(byFive));
    ASSERT_TRUE(succeeded(byThree));
    EXPECT_EQ(result<uint8_t>(byFive), (std::vector<uint8_t>{5, 0, 5, 0, 5, 0, 9, 0, 9, 0, 9, 0}));
    // Column 3 tells the windows apart: five wide it reaches the 9 in column 5, three wide it sees
    // only 2 0 0 and gives 2.
    EXPECT_EQ(result<uint8_t>(byThree), (std::vector<uint8_t>{5, 0, 5, 0, 5, 0, 2, 0, 9, 0, 9, 0}));
    EXPECT_EQ(qlGetClassID(byFive.output(0)), qlUINT8_CLASS);
}

TEST(DilerodeGrayFlat, AsymmetricRunIsReflectedForDilationOnly) {
    pak::ArrayPtr image = pak::makeArray<double>({1, 8}, {3, 1, 4, 1, 5, 9, 2, 6});
    // The centre of seven elements is element 3, so the ones lie at offsets -3 to 0. Erosion uses
    // them as they stand and dilation mirrors them to 0 to +3. At column 0 dilation gives max(3,
    // 1, 4, 1) = 4, while erosion sees only the 3.
    pak::ArrayPtr run4 = pak::makeArray<double>({1, 7}, {1, 1, 1, 1, 0, 0, 0});
    pak::CallResult d = run("dilate_gray_flat", image.get(), run4.get());
    pak::CallResult e = run("erode_gray_flat", image.get(), run4.get());
    ASSERT_TRUE(succeeded(d));
    ASSERT_TRUE(succeeded(e));
    EXPECT_EQ(result<double>(d), (std::vector<double>{4, 5, 9, 9, 9, 9, 6, 6}));  // columns j .. j+3
    EXPECT_EQ(result<double>(e), (std::vector<double>{3, 1, 1, 1, 1, 1, 1, 2}));  // columns j-3 .. j
}

TEST(DilerodeGrayFlat, LineLongerThanTheImage) {
    pak::ArrayPtr image = pak::makeArray<int16_t>({1, 4}, {-7, 30, 2, 11});
    // Offsets -4 to 4 cover all four columns from any pixel and overhang the row at both ends, so
    // each output is the maximum or minimum of the whole row.
    pak::ArrayPtr nine = pak::makeArray<double>({1, 9}, std::vector<double>(9, 1.0));
    pak::CallResult d = run("dilate_gray_flat", image.get(), nine.get());
    pak::CallResult e = run("erode_gray_flat", image.get(), nine.get());
    ASSERT_TRUE(succeeded(d));
    ASSERT_TRUE(succeeded(e));
    EXPECT_EQ(result<int16_t>(d), (std::vector<int16_t>{30, 30, 30, 30}));
    EXPECT_EQ(result<int16_t>(e), (std::vector<int16_t>{-7, -7, -7, -7}));
}

TEST(DilerodeGrayFlat, EmptyMaskGivesTheIdentityOfEachClass) {
    pak::ArrayPtr none = pak::makeArray<double>({3, 3});
    // T appears in no parameter, so it cannot be deduced; forEachWalkerType names it by calling
    // operator()<T>() explicitly.
    dilerode_test::forEachWalkerType([&]<typename T>() {
        SCOPED_TRACE(::testing::internal::GetTypeName<T>());
        pak::ArrayPtr image = pak::makeArray<T>({2, 2}, {1, 2, 3, 4});
        pak::CallResult d = run("dilate_gray_flat", image.get(), none.get());
        pak::CallResult e = run("erode_gray_flat", image.get(), none.get());
        ASSERT_TRUE(succeeded(d));
        ASSERT_TRUE(succeeded(e));
        // A maximum over no values must be the value that any other would replace, and likewise
        // for the minimum; for uint8 these are 0 and 255. None of the pixels 1 to 4 may show
        // through.
        EXPECT_EQ(result<T>(d), std::vector<T>(4, ref::lowestOf<T>()));
        EXPECT_EQ(result<T>(e), std::vector<T>(4, ref::highestOf<T>()));
    });
}

TEST(DilerodeGrayFlat, ConnectivityFourOnDoubles) {
    pak::ArrayPtr image = pak::makeArray<double>({3, 3}, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    pak::ArrayPtr four = pak::makeScalar(4);
    pak::CallResult d = run("dilate_gray_flat", image.get(), four.get());
    ASSERT_TRUE(succeeded(d));
    // Diagonals stay out: the first pixel sees 1, 2 and 4 and gives 4, where a full 3x3 window
    // would give 5.
    EXPECT_EQ(result<double>(d), (std::vector<double>{4, 5, 6, 7, 8, 9, 8, 9, 9}));
}

TEST(DilerodeGrayFlat, SixtyFourBitClassesOnlyOnTheLinePath) {
    pak::ArrayPtr image = pak::makeArray<int64_t>({6, 1}, {INT64_MIN, 5, INT64_MAX, -3, 0, 1});
    pak::ArrayPtr column = pak::makeArray<double>({5, 1}, std::vector<double>(5, 1.0));
    pak::ArrayPtr square = pak::makeArray<double>({3, 3}, std::vector<double>(9, 1.0));
    pak::CallResult d = run("dilate_gray_flat", image.get(), column.get());
    ASSERT_TRUE(succeeded(d));
    // The last window holds only -3, 0 and 1, so it gives 1; the others all reach INT64_MAX in row
    // 2.
    EXPECT_EQ(result<int64_t>(d), (std::vector<int64_t>{INT64_MAX, INT64_MAX, INT64_MAX, INT64_MAX, INT64_MAX, 1}));
    // The values expose a wrong width or sign. Cut to 32 bits, 0x100000000 would become 0 and win
    // the minimum; read as signed, UINT64_MAX would be -1 and win it too.
    pak::ArrayPtr big = pak::makeArray<uint64_t>({5, 1}, {UINT64_MAX, 1, 2, 0x100000000u, 3});
    pak::CallResult e = run("erode_gray_flat", big.get(), column.get());
    ASSERT_TRUE(succeeded(e));
    EXPECT_EQ(result<uint64_t>(e), (std::vector<uint64_t>{1, 1, 1, 1, 2}));
    // The same int64 image that passed with a column is refused with a 3x3 mask, so the accepted
    // classes depend on the path the mask selects.
    EXPECT_TRUE(failedWith(run("dilate_gray_flat", image.get(), square.get()), "Images:dilerode:internalInvalidClass",
                           "Internal problem: invalid input image class."));
}

TEST(DilerodeGrayFlat, LogicalImagesAreRefusedOnBothPaths) {
    pak::ArrayPtr image = pak::makeLogical({2, 6}, std::vector<uint8_t>(12, 1));
    pak::ArrayPtr line = pak::makeArray<double>({1, 5}, std::vector<double>(5, 1.0));
    pak::ArrayPtr square = pak::makeArray<double>({3, 3}, std::vector<double>(9, 1.0));
    for (const char* method : {"dilate_gray_flat", "erode_gray_flat"}) {
        // The 1x5 mask selects the line path and the 3x3 the walker path; both must refuse with
        // the same identifier and message.
        for (const qlArray* mask : {line.get(), square.get()}) {
            SCOPED_TRACE(method);
            EXPECT_TRUE(failedWith(run(method, image.get(), mask), "Images:dilerode:internalInvalidClass",
                                   "Internal problem: invalid input image class."));
        }
    }
}

TEST(DilerodeGrayFlat, WalkerPathMatchesReference) {
    std::mt19937 rng(2024);
    dilerode_test::forEachWalkerType([&]<typename T>() {
        SCOPED_TRACE(::testing::internal::GetTypeName<T>());
        dilerode_test::forEachRandomCase(rng, [&](const dilerode_test::RandomCase& c) {
            // Each call draws new pixels, so the two directions of one mask run on different
            // images.
            const auto values = dilerode_test::randomValues<T>(rng, dilerode_test::countOf(c.size));
            pak::ArrayPtr image = pak::makeArray<T>(c.size, values);
            pak::ArrayPtr mask = pak::makeArray<double>(c.maskSize, c.mask);
            pak::CallResult r = run(c.dilate ? "dilate_gray_flat" : "erode_gray_flat", image.get(), mask.get());
            ASSERT_TRUE(succeeded(r));
            // Values are compared as a flat list, so the shape needs its own check, above all for
            // the empty images.
            EXPECT_EQ(pak::dimsOf(r.output(0)), pak::dimsOf(image.get()));
            EXPECT_EQ(result<T>(r), ref::flat(c.size, values, ref::maskElements(c.maskSize, c.mask), c.dilate));
        });
    });
}

TEST(DilerodeGrayFlat, BoxesMatchReference) {
    std::mt19937 rng(77);
    dilerode_test::forEachWalkerType([&]<typename T>() {
        SCOPED_TRACE(::testing::internal::GetTypeName<T>());
        dilerode_test::forEachBoxCase(
            [&](const pak::Dims& size, const pak::Dims& box, const std::vector<double>& ones, bool dilate) {
                // The lambda captures rng by reference, so the classes continue one sequence of
                // draws instead of each starting again from the seed.
                const auto values = dilerode_test::randomValues<T>(rng, dilerode_test::countOf(size));
                pak::ArrayPtr image = pak::makeArray<T>(size, values);
                pak::ArrayPtr mask = pak::makeArray<double>(box, ones);
                pak::CallResult r = run(dilate ? "dilate_gray_flat" : "erode_gray_flat", image.get(), mask.get());
                ASSERT_TRUE(succeeded(r));
                EXPECT_EQ(result<T>(r), ref::flat(size, values, ref::maskElements(box, ones), dilate));
            });
    });
}

// Among equal values the walk keeps the first it meets: 0 and -0 tell which one that was,
// for boxes split into sides and for masks taken whole (the line path is left out: its forward
// and backward block scans meet equal values in another order, as they always have).
TEST(DilerodeGrayFlat, SignedZerosComeOutAsTheWalkOfTheWholeMaskHasThem) {
    std::mt19937 rng(5);
    std::bernoulli_distribution negative(0.5);
    const pak::Dims size{40, 6, 3};
    std::vector<double> zeros(static_cast<size_t>(dilerode_test::countOf(size)));
    // 0.0 and -0.0 compare equal, so every window is one big tie and the sign that comes out
    // depends only on the order in which the pixels are met.
    for (double& z : zeros) z = negative(rng) ? -0.0 : 0.0;
    pak::ArrayPtr image = pak::makeArray<double>(size, zeros);
    auto check = [&](const pak::Dims& maskSize, const std::vector<double>& values, bool dilate) {
        pak::ArrayPtr mask = pak::makeArray<double>(maskSize, values);
        pak::CallResult r = run(dilate ? "dilate_gray_flat" : "erode_gray_flat", image.get(), mask.get());
        ASSERT_TRUE(succeeded(r));
        const auto expected = ref::flat(size, zeros, ref::maskElements(maskSize, values), dilate);
        const auto got = result<double>(r);
        // The loop below indexes expected with got's positions, so the sizes must agree first.
        ASSERT_EQ(got.size(), expected.size());
        // Comparing the values would pass for either zero, so only the sign bit can show which one
        // was kept.
        for (size_t i = 0; i < got.size(); ++i) ASSERT_EQ(std::signbit(got[i]), std::signbit(expected[i])) << i;
    };
    dilerode_test::forEachMaskOfOnes(dilerode_test::boxSizes(), check);
    const struct {
        pak::Dims size;
        std::vector<double> values;
    } masks[] = {
        {{3, 3}, {0, 1, 0, 1, 1, 1, 0, 1, 0}},
        {{2, 3}, {1, 0, 1, 1, 0, 1}},
        {{3, 1, 3}, {1, 0, 1, 0, 1, 1, 1, 1, 0}},
        {{2, 2}, {1, 1, 1, 1}},
    };
    // The first three masks have gaps and so are no boxes; the last is a full box with even sides.
    for (const auto& m : masks) {
        for (bool dilate : {true, false}) {
            SCOPED_TRACE(::testing::Message() << ::testing::PrintToString(m.values) << " dilate " << dilate);
            check(m.size, m.values, dilate);
        }
    }
}

TEST(DilerodeGrayFlat, ConnectivitiesMatchReference) {
    std::mt19937 rng(5);
    const pak::Dims size{5, 4, 3};
    const auto values = dilerode_test::randomValues<int16_t>(rng, dilerode_test::countOf(size));
    pak::ArrayPtr image = pak::makeArray<int16_t>(size, values);
    // One image serves all ten calls, while the expected values come from the separate vector, so
    // a call that changed its input would show up in a later comparison.
    for (int conn : {4, 8, 6, 18, 26}) {
        pak::ArrayPtr domain = pak::makeScalar(conn);
        for (bool dilate : {true, false}) {
            SCOPED_TRACE(::testing::Message() << "conn " << conn << " dilate " << dilate);
            pak::CallResult r = run(dilate ? "dilate_gray_flat" : "erode_gray_flat", image.get(), domain.get());
            ASSERT_TRUE(succeeded(r));
            EXPECT_EQ(result<int16_t>(r), ref::flat(size, values, ref::connectivityElements(conn), dilate));
        }
    }
}

// A run of `length` ones starting at `first` in a mask of `size` elements along dimension d;
// with `walkerForm` the mask gets a second, empty, row (or column), which keeps the offsets
// but is no longer a line, so the walker handles it.
struct LineRun {
    // d counts from 0, so 0 runs down a column and 1 along a row. first + length must not exceed
    // size, because runValues writes the ones without checking.
    int32_t d, size, first, length;
};

// A mask has at least two dimensions, hence the max: d = 0 with size 7 gives {7, 1}, and d = 2
// with size 9 gives {1, 1, 9}. The walker form makes these {7, 2} and {2, 1, 9}. The centre of a
// side of 2 is its first element, so the added row or column lies beyond the centre and the run
// keeps its offsets.
pak::Dims runDims(const LineRun& r, bool walkerForm) {
    pak::Dims dims(static_cast<size_t>(std::max(2, r.d + 1)), 1);
    dims[static_cast<size_t>(r.d)] = r.size;
    if (walkerForm) dims[r.d == 0 ? 1 : 0] = 2;
    return dims;
}

std::vector<double> runValues(const LineRun& r, bool walkerForm) {
    const pak::Dims dims = runDims(r, walkerForm);
    std::vector<double> v(static_cast<size_t>(dilerode_test::countOf(dims)), 0.0);
    // Element j of the run sits at subscript first + j along d, subscript 0 elsewhere.
    int64_t stride = 1;
    // The stride is the product of the sizes below d, so it follows the form. For the run {1, 12,
    // 8, 4} the line has stride 1 and ones at elements 8 to 11; the walker form has two rows,
    // stride 2 and ones at 16, 18, 20 and 22.
    for (int32_t k = 0; k < r.d; ++k) stride *= dims[static_cast<size_t>(k)];
    for (int32_t j = 0; j < r.length; ++j) v[static_cast<size_t>((r.first + j) * stride)] = 1;
    return v;
}

// Runs centred, off centre, and with the centre outside the run on either side.
const LineRun RUNS[] = {{1, 5, 0, 5}, {0, 7, 0, 4},   {1, 12, 8, 4},  {1, 12, 0, 4}, {0, 6, 1, 5},
                        {2, 9, 2, 6}, {1, 15, 0, 15}, {0, 20, 3, 11}, {1, 4, 0, 4}};

// {17, 4} and {9, 3, 2} leave a single line after the groups of 16 and 8 adjacent lines.
const pak::Dims LINE_IMAGES[] = {{1, 1}, {0, 5}, {7, 9}, {1, 13}, {13, 1}, {5, 6, 7}, {40, 3}, {17, 4}, {9, 3, 2}};

TEST(DilerodeGrayFlat, LinePathMatchesReferenceForEveryLineClass) {
    std::mt19937 rng(31);
    auto check = [&]<typename T>() {
        for (const LineRun& line : RUNS) {
            const pak::Dims maskDims = runDims(line, false);
            const auto maskValues = runValues(line, false);
            pak::ArrayPtr mask = pak::makeArray<double>(maskDims, maskValues);
            const auto se = ref::maskElements(maskDims, maskValues);
            // Small images matter with off-centre runs: on a 1x1 image the run {1, 12, 8, 4}
            // misses the only pixel, so the result must be the identity of the class.
            for (const pak::Dims& size : LINE_IMAGES) {
                const auto values = dilerode_test::randomValues<T>(rng, dilerode_test::countOf(size));
                pak::ArrayPtr image = pak::makeArray<T>(size, values);
                for (bool dilate : {true, false}) {
                    SCOPED_TRACE(::testing::Message()
                                 << ::testing::internal::GetTypeName<T>() << " run d " << line.d << " size "
                                 << line.size << " first " << line.first << " L " << line.length << " image "
                                 << ::testing::PrintToString(size) << " dilate " << dilate);
                    pak::CallResult r = run(dilate ? "dilate_gray_flat" : "erode_gray_flat", image.get(), mask.get());
                    ASSERT_TRUE(succeeded(r));
                    EXPECT_EQ(result<T>(r), ref::flat(size, values, se, dilate));
                }
            }
        }
    };
    // The helper takes check by value, but the copy still refers to the same rng, so the draws
    // carry on from class to class.
    dilerode_test::forEachWalkerType(check);
    // The 64-bit classes are not among the walker types, yet the line path takes them, so they are
    // called by hand.
    check.template operator()<int64_t>();
    check.template operator()<uint64_t>();
}

TEST(DilerodeGrayFlat, LinePathEqualsWalkerPath) {
    std::mt19937 rng(8);
    dilerode_test::forEachWalkerType([&]<typename T>() {
        for (const LineRun& line : RUNS) {
            pak::ArrayPtr asLine = pak::makeArray<double>(runDims(line, false), runValues(line, false));
            // The same ones at the same offsets, but the empty second row or column stops the mask
            // from being a line. If runDims lost that extra side, both calls would take the line
            // path and the comparison would prove nothing.
            pak::ArrayPtr asMask = pak::makeArray<double>(runDims(line, true), runValues(line, true));
            for (const pak::Dims& size : LINE_IMAGES) {
                pak::ArrayPtr image =
                    pak::makeArray<T>(size, dilerode_test::randomValues<T>(rng, dilerode_test::countOf(size)));
                for (const char* method : {"dilate_gray_flat", "erode_gray_flat"}) {
                    SCOPED_TRACE(::testing::Message() << ::testing::internal::GetTypeName<T>() << " " << method
                                                      << " run d " << line.d << " first " << line.first);
                    pak::CallResult byLine = run(method, image.get(), asLine.get());
                    pak::CallResult byWalker = run(method, image.get(), asMask.get());
                    ASSERT_TRUE(succeeded(byLine));
                    ASSERT_TRUE(succeeded(byWalker));
                    EXPECT_EQ(result<T>(byLine), result<T>(byWalker));
                }
            }
        }
    });
}

// Long lines are filtered many side by side in strips sized to the cache: with 2100 elements
// per line a double strip holds 7 lines, so 21 lines make three strips (and a uint8 one, one).
TEST(DilerodeGrayFlat, LongLinesInSeveralStripsEqualTheWalkerPath) {
    std::mt19937 rng(12);
    auto check = [&]<typename T>() {
        for (const LineRun& line : {LineRun{1, 15, 2, 11}, LineRun{0, 15, 0, 15}}) {
            // The 2100 elements must lie along the run's dimension, as that is what makes the
            // lines long; the 21 lines lie side by side across it.
            const pak::Dims size = line.d == 0 ? pak::Dims{2100, 21} : pak::Dims{21, 2100};
            pak::ArrayPtr image = pak::makeArray<T>(size, dilerode_test::randomValues<T>(rng, 2100 * 21));
            pak::ArrayPtr asLine = pak::makeArray<double>(runDims(line, false), runValues(line, false));
            pak::ArrayPtr asMask = pak::makeArray<double>(runDims(line, true), runValues(line, true));
            for (const char* method : {"dilate_gray_flat", "erode_gray_flat"}) {
                SCOPED_TRACE(::testing::Message()
                             << ::testing::internal::GetTypeName<T>() << " " << method << " d " << line.d);
                pak::CallResult byLine = run(method, image.get(), asLine.get());
                pak::CallResult byWalker = run(method, image.get(), asMask.get());
                ASSERT_TRUE(succeeded(byLine));
                ASSERT_TRUE(succeeded(byWalker));
                EXPECT_EQ(result<T>(byLine), result<T>(byWalker));
            }
        }
    };
    // Elements of 8, 1 and 2 bytes give lines of 16800, 2100 and 4200 bytes, so the strips divide
    // differently.
    check.template operator()<double>();
    check.template operator()<uint8_t>();
    check.template operator()<int16_t>();
}

}  // namespace

namespace {

// A line of 2^31 - 1 pixels padded to a multiple of 4 no longer has a 32-bit length. The
// arrays stay untouched, so their pages are never committed.
TEST(DilerodeGrayFlat, LinesWhosePaddedLengthLeavesTheIndexRangeAreRefused) {
    // 2147483647 is 4 * 536870911 + 3, so rounding up to a multiple of 4 gives 2147483648, one
    // more than a signed 32-bit integer holds. The length itself still fits, so the array can be
    // made and it is the padding that gets refused.
    pak::ArrayPtr image = pak::makeArray<uint8_t>({1, 2147483647});
    pak::ArrayPtr four = pak::makeArray<double>({1, 4}, std::vector<double>(4, 1.0));
    // The refusal has to come before any pixel is read or written; otherwise the test would touch
    // about 2 GB of memory.
    EXPECT_TRUE(failedWith(run("dilate_gray_flat", image.get(), four.get()), "Images:dilerode:sizeTooLarge",
                           "Image and neighborhood sizes exceed the 32-bit index range."));
}

}  // namespace
