// Argument checks: each case is a valid call with one or more inputs spoiled; the first failing
// check in the module's order decides the identifier and message.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "module_test.h"
#include "pak.h"

namespace {

// The defaults form a valid call, so a case has to change just the inputs it is about. Each object
// builds its own arrays, and spoiling one cannot affect the next case.
struct Inputs {
    pak::ArrayPtr x = pak::makeArray<uint8_t>({4, 3, 3}, std::vector<uint8_t>(36, 100));
    // Values are stored by column, so every column is 0, 0.5, 1 and the three colours are greys.
    pak::ArrayPtr map = pak::makeArray<double>({3, 3}, {0, 0.5, 1, 0, 0.5, 1, 0, 0.5, 1});
    pak::ArrayPtr qm = pak::makeScalar(5);
    pak::ArrayPtr qe = pak::makeScalar(8);
    // How many inputs are passed, from 0 to 5; run has five to offer, and a larger count would pad
    // the list with null pointers.
    int count = 4;
};

// Collects all five pointers, then cuts the list to count: 3 drops Qe, 4 is the normal call and 5
// lets the extra scalar through. The extra input is a local and has to live until the call
// returns.
pak::CallResult run(const Inputs& in) {
    std::vector<const qlArray*> all{in.x.get(), in.map.get(), in.qm.get(), in.qe.get()};
    pak::ArrayPtr extra = pak::makeScalar(1);
    all.push_back(extra.get());
    all.resize(static_cast<size_t>(in.count));
    return pak::call("errspread", all);
}

// A map of identical rows, for cases where the number of rows matters and the colours do not.
pak::ArrayPtr mapOf(int32_t rows, double value = 0.5) {
    return pak::makeArray<double>({rows, 3}, std::vector<double>(static_cast<size_t>(rows) * 3, value));
}

// Replaces one element of the valid map. The index counts down the columns, so 0 is the first
// element, 4 the middle one and 8 the last; it must stay below 9.
pak::ArrayPtr mapWith(double bad, size_t at) {
    std::vector<double> v{0, 0.5, 1, 0, 0.5, 1, 0, 0.5, 1};
    v[at] = bad;
    return pak::makeArray<double>({3, 3}, v);
}

// spoil edits a fresh Inputs before the call. reason is the last part of the identifier, to which
// the test adds the "Images:errspread:" prefix; message must match as well.
struct ArgCase {
    const char* what;
    std::function<void(Inputs&)> spoil;
    const char* reason;
    const char* message;
};

const double NaN = std::numeric_limits<double>::quiet_NaN();
const double INF = std::numeric_limits<double>::infinity();

const char* const TOO_FINE =
    "max(Qm, Qe) must be no greater than 15: finer quantization overflows the 32-bit colour distances.";

// The rows follow the order of the checks: input count, image, map shape and class, Qm and Qe
// class, their ranges, map values, and the joint limit on Qm and Qe. Cases named "before" spoil
// two things, and the earlier check must win. The arrays are created inside the lambdas, so they
// are built when a case runs and not when the table is initialised.
const ArgCase argCases[] = {
    {"three inputs", [](Inputs& in) { in.count = 3; }, "wrongNumberOfInputs", "Four input arguments are required."},
    {"five inputs", [](Inputs& in) { in.count = 5; }, "wrongNumberOfInputs", "Four input arguments are required."},
    {"no inputs", [](Inputs& in) { in.count = 0; }, "wrongNumberOfInputs", "Four input arguments are required."},
    {"count before the image",
     [](Inputs& in) {
         // The image is also a double here, which would be refused if the count were not checked
         // first.
         in.count = 1;
         in.x = pak::makeScalar(1);
     },
     "wrongNumberOfInputs", "Four input arguments are required."},

    {"double image",
     [](Inputs& in) {
         in.x = pak::makeArray<double>({2, 2});
     },
     "imageExpectedUINT8", "Input image must be uint8."},
    {"logical image",
     [](Inputs& in) {
         in.x = pak::makeLogical({2, 2}, {1, 0, 1, 0});
     },
     "imageExpectedUINT8", "Input image must be uint8."},
    {"int8 image",
     [](Inputs& in) {
         // As wide as uint8 but signed, so matching on element size would not be enough.
         in.x = pak::makeArray<int8_t>({2, 2});
     },
     "imageExpectedUINT8", "Input image must be uint8."},
    {"sparse uint8 image", [](Inputs& in) { in.x = pak::makeSparse(4, 4, qlUINT8_CLASS); }, "imageExpectedUINT8",
     "Input image must be uint8."},
    {"image before the map",
     [](Inputs& in) {
         in.x = pak::makeArray<uint16_t>({2, 2});
         in.map = mapOf(1);
     },
     "imageExpectedUINT8", "Input image must be uint8."},
    {"four dimensions",
     [](Inputs& in) {
         // The third dimension is a valid 3, leaving the number of dimensions as the only fault.
         in.x = pak::makeArray<uint8_t>({2, 2, 3, 2});
     },
     "inputImageTooManyDimensions", "Input image has too many dimensions."},
    {"four planes",
     [](Inputs& in) {
         in.x = pak::makeArray<uint8_t>({2, 2, 4});
     },
     "inputImageInvalidDimensions", "Invalid dimensions for input image."},
    {"two planes",
     [](Inputs& in) {
         in.x = pak::makeArray<uint8_t>({2, 2, 2});
     },
     "inputImageInvalidDimensions", "Invalid dimensions for input image."},
    {"complex image",
     [](Inputs& in) {
         // The imaginary parts are all 0, yet the image is refused: being stored as complex is
         // what counts.
         in.x = pak::makeComplex<uint8_t>({1, 2}, {1, 2}, {0, 0});
     },
     "inputImageMustBeReal", "Input image must be real."},
    {"planes before complexity",
     [](Inputs& in) {
         in.x = pak::makeNumeric(qlUINT8_CLASS, {2, 2, 4}, true);
     },
     "inputImageInvalidDimensions", "Invalid dimensions for input image."},

    {"one map row", [](Inputs& in) { in.map = mapOf(1); }, "colormapExpectedAtLeast2Entries",
     "Colormap must have at least two entries."},
    {"no map rows",
     [](Inputs& in) {
         in.map = pak::makeArray<double>({0, 3});
     },
     "colormapExpectedAtLeast2Entries", "Colormap must have at least two entries."},
    {"row count before columns",
     [](Inputs& in) {
         // One row, four columns and single class are three faults at once; the row count is
         // reported.
         in.map = pak::makeArray<float>({1, 4});
     },
     "colormapExpectedAtLeast2Entries", "Colormap must have at least two entries."},
    {"65537 map rows", [](Inputs& in) { in.map = mapOf(65537); }, "colormapTooManyEntries",
     "Colormap must not have more than 65536 entries."},
    {"four columns",
     [](Inputs& in) {
         in.map = pak::makeArray<double>({3, 4});
     },
     "colormapMustBeMby3", "Colormap must be an M-by-3 matrix."},
    {"columns before class",
     [](Inputs& in) {
         // Both the width and the class are wrong, and the width is reported. A map of the right
         // shape but the wrong class gets the "must be real" error, as the next case shows.
         in.map = pak::makeArray<uint8_t>({3, 2});
     },
     "colormapMustBeMby3", "Colormap must be an M-by-3 matrix."},
    {"single map",
     [](Inputs& in) {
         in.map = pak::makeArray<float>({3, 3});
     },
     "colormapMustBeReal", "Colormap must be real."},
    {"complex map",
     [](Inputs& in) {
         in.map = pak::makeNumeric(qlDOUBLE_CLASS, {3, 3}, true);
     },
     "colormapMustBeReal", "Colormap must be real."},
    {"sparse map", [](Inputs& in) { in.map = pak::makeSparse(3, 3); }, "colormapMustBeReal", "Colormap must be real."},

    {"single Qm",
     [](Inputs& in) {
         in.qm = pak::makeArray<float>({1, 1}, {5});
     },
     "qmMustBeRealDoubleScalar", "Qm must be a real double scalar."},
    {"two-element Qm",
     [](Inputs& in) {
         in.qm = pak::makeArray<double>({1, 2}, {5, 5});
     },
     "qmMustBeRealDoubleScalar", "Qm must be a real double scalar."},
    {"empty Qm",
     [](Inputs& in) {
         in.qm = pak::makeArray<double>({0, 0});
     },
     "qmMustBeRealDoubleScalar", "Qm must be a real double scalar."},
    {"complex Qm",
     [](Inputs& in) {
         in.qm = pak::makeComplex<double>({1, 1}, {5}, {1});
     },
     "qmMustBeRealDoubleScalar", "Qm must be a real double scalar."},
    {"logical Qm",
     [](Inputs& in) {
         in.qm = pak::makeLogical({1, 1}, {1});
     },
     "qmMustBeRealDoubleScalar", "Qm must be a real double scalar."},
    {"Qm class before Qe class",
     [](Inputs& in) {
         in.qm = pak::makeString("5");
         in.qe = pak::makeString("8");
     },
     "qmMustBeRealDoubleScalar", "Qm must be a real double scalar."},
    {"uint8 Qe",
     [](Inputs& in) {
         in.qe = pak::makeArray<uint8_t>({1, 1}, {8});
     },
     "qeMustBeRealDoubleScalar", "Qe must be a real double scalar."},
    {"Qe classes before Qm range",
     [](Inputs& in) {
         // Qm 0 is out of range, but the class and size of both scalars are checked before the
         // range of either, so the two-element Qe decides.
         in.qm = pak::makeScalar(0);
         in.qe = pak::makeArray<double>({2, 1}, {8, 8});
     },
     "qeMustBeRealDoubleScalar", "Qe must be a real double scalar."},

    {"Qm 0.5 truncates to 0", [](Inputs& in) { in.qm = pak::makeScalar(0.5); }, "qmMustBeAtLeastOne",
     "Qm must be at least 1."},
    {"negative Qm", [](Inputs& in) { in.qm = pak::makeScalar(-3); }, "qmMustBeAtLeastOne", "Qm must be at least 1."},
    {"NaN Qm", [](Inputs& in) { in.qm = pak::makeScalar(NaN); }, "qmMustBeAtLeastOne", "Qm must be at least 1."},
    {"minus infinite Qm", [](Inputs& in) { in.qm = pak::makeScalar(-INF); }, "qmMustBeAtLeastOne",
     "Qm must be at least 1."},
    {"Qm 11", [](Inputs& in) { in.qm = pak::makeScalar(11); }, "qmMustBeLessThanTen", "Qm must be no greater than 10."},
    {"infinite Qm", [](Inputs& in) { in.qm = pak::makeScalar(INF); }, "qmMustBeLessThanTen",
     "Qm must be no greater than 10."},
    {"Qm range before Qe range",
     [](Inputs& in) {
         // Both values are out of range, Qm above its limit and Qe below its own; Qm is looked at
         // first.
         in.qm = pak::makeScalar(12);
         in.qe = pak::makeScalar(0);
     },
     "qmMustBeLessThanTen", "Qm must be no greater than 10."},
    {"Qe 0.99", [](Inputs& in) { in.qe = pak::makeScalar(0.99); }, "qeMustBeAtLeastOne", "Qe must be at least 1."},
    {"NaN Qe", [](Inputs& in) { in.qe = pak::makeScalar(NaN); }, "qeMustBeAtLeastOne", "Qe must be at least 1."},
    {"Qe 32", [](Inputs& in) { in.qe = pak::makeScalar(32); }, "qeMustBeNotGreaterThan31",
     "Qe must be no greater than 31."},
    {"Qe range before map values",
     [](Inputs& in) {
         in.qe = pak::makeScalar(40);
         in.map = mapWith(2, 0);
     },
     "qeMustBeNotGreaterThan31", "Qe must be no greater than 31."},

    {"map value below 0", [](Inputs& in) { in.map = mapWith(-0.001, 4); }, "colormapOutOfRangeVals",
     "Colormap contains out-of-range values."},
    {"map value above 1", [](Inputs& in) { in.map = mapWith(1.0001, 8); }, "colormapOutOfRangeVals",
     "Colormap contains out-of-range values."},
    {"NaN map value", [](Inputs& in) { in.map = mapWith(NaN, 2); }, "colormapOutOfRangeVals",
     "Colormap contains out-of-range values."},
    {"map values before the quantization limit",
     [](Inputs& in) {
         // Qe 20 is within its own limit of 31 but over the joint limit of 15, so this case shows
         // that the map's values are examined between those two checks.
         in.map = mapWith(NaN, 5);
         in.qe = pak::makeScalar(20);
     },
     "colormapOutOfRangeVals", "Colormap contains out-of-range values."},

    // 10 and 31 pass their range checks, but distances in 31 bits cannot be served.
    {"Qm 10 and Qe 31",
     [](Inputs& in) {
         // Fractions are dropped before the range checks: 10.7 counts as 10 and 31.9 as 31, so
         // both pass, and max(10, 31) = 31 then exceeds 15.
         in.qm = pak::makeScalar(10.7);
         in.qe = pak::makeScalar(31.9);
     },
     "quantizationTooFine", TOO_FINE},
    {"Qe 16",
     [](Inputs& in) {
         // One above the joint limit, with Qm at its minimum so that Qe alone causes the refusal.
         in.qm = pak::makeScalar(1);
         in.qe = pak::makeScalar(16);
     },
     "quantizationTooFine", TOO_FINE},
    {"even for an empty image",
     [](Inputs& in) {
         // The image has no pixels to process, but the limit is still enforced.
         in.x = pak::makeArray<uint8_t>({0, 4});
         in.qe = pak::makeScalar(16);
     },
     "quantizationTooFine", TOO_FINE},
};

// The baseline for the table: if the defaults were not accepted, an error in a spoiled case could
// come from something other than what it spoils.
TEST(ErrspreadArguments, TheUnspoiledCallSucceeds) { EXPECT_TRUE(succeeded(run(Inputs{}))); }

TEST(ErrspreadArguments, FirstFailingCheckDecides) {
    for (const ArgCase& c : argCases) {
        Inputs in;
        c.spoil(in);
        EXPECT_TRUE(failedWith(run(in), std::string("Images:errspread:") + c.reason, c.message)) << c.what;
    }
}

// The values sit at the edges of the checks. 15.99 passes because it truncates to 15 before the
// joint limit is applied, and 1.99 counts as 1; 2 and 65536 are the smallest and largest map sizes
// allowed.
TEST(ErrspreadArguments, LimitsThemselvesAreAccepted) {
    const struct {
        double qm, qe;
        int32_t mapRows;
    } accepted[] = {{1, 1, 2}, {1.99, 15.99, 2}, {2, 1, 65536}, {5.9, 8, 256}};
    for (const auto& a : accepted) {
        Inputs in;
        in.qm = pak::makeScalar(a.qm);
        in.qe = pak::makeScalar(a.qe);
        in.map = mapOf(a.mapRows, 0.25);
        EXPECT_TRUE(succeeded(run(in))) << "Qm " << a.qm << ", Qe " << a.qe << ", " << a.mapRows << " rows";
    }
}

}  // namespace
