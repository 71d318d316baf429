// axiswarp's refusals: the checks on counts and R in their order, the padmethod and K errors,
// the unsupported class, and the relations between the inputs that the loops index by.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

#include "module_test.h"
#include "warp_call.h"

namespace {

using namespace warptest;
using pak::ArrayPtr;

// Checks refusals by starting from one call known to succeed and changing it, so that an error can
// be put down to the change. The tables pair each change with the identifier and message expected,
// and expectAll runs every entry on a fresh copy of the valid call. Some entries break two rules
// at once, which pins down the check that comes first. Other tests cover the argument counts and
// the calls that must still succeed.
const double NaN = std::numeric_limits<double>::quiet_NaN();
// Shared by two identifiers that differ only in one letter's case: badPadmethod for a value that
// is not text or is 40 characters long, badPadMethod for short text that names no method.
const std::string PAD = "padmethod must be 'fill', 'bound', 'replicate', 'circular', or 'symmetric'.";

// A valid call: a 3 x 4 double image warped to 2 x 2 with bilinear weights under "fill".
WarpArgs valid() {
    WarpArgs w;
    w.A = pak::makeArray<double>({3, 4}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    // Values run down the columns: the first four are the 1-based coordinates along A's first
    // dimension, the last four those along its second. Location (2, 1) of B thus reads A(2, 1).
    w.M = pak::makeArray<double>({2, 2, 2}, {1, 2, 1, 2, 1, 1, 2, 2});
    w.axesA = row({1, 2});
    w.axesB = row({1, 2});
    // The sizes must agree with A's 12 elements and with M's leading 2 x 2, so a case that changes
    // one of them often has to change the others too.
    w.sizeA = row({3, 4});
    w.sizeB = row({2, 2});
    w.F = emptyDouble();
    w.R = resampler(kernel(1, {1, 0}), "fill");
    return w;
}

TEST(AxiswarpErrors, TheValidCallSucceeds) {
    const pak::CallResult r = valid().call();
    ASSERT_TRUE(succeeded(r));
    // Every coordinate is whole, so the triangle kernel puts all its weight on one sample: A(1,1)
    // = 1, A(2,1) = 2, A(1,2) = 4 and A(2,2) = 5. This also shows that the base of all the error
    // cases works.
    EXPECT_EQ(pak::values<double>(r.output()), (std::vector<double>{1, 2, 4, 5}));
}

TEST(AxiswarpErrors, InputAndOutputCountsComeFirst) {
    const WarpArgs w = valid();
    std::vector<const qlArray*> seven = w.inputs();
    seven.pop_back();
    std::vector<const qlArray*> nine = w.inputs();
    // The ninth input is a borrowed pointer to A, still owned by w, which outlives the calls.
    nine.push_back(w.A.get());
    const std::string EIGHT = "Images:axiswarp:eightInputsAreRequired";
    // Two outputs are themselves too many, yet the input count is still the error reported, so it
    // is checked before the output count.
    for (int outputs : {0, 1, 2}) {
        EXPECT_TRUE(failedWith(pak::call("axiswarp", seven, outputs), EIGHT, "Eight input arguments are required."));
        EXPECT_TRUE(failedWith(pak::call("axiswarp", nine, outputs), EIGHT, "Eight input arguments are required."));
    }
    EXPECT_TRUE(failedWith(w.call(2), "Images:axiswarp:tooManyOutputs", "Too many output arguments."));
    // Asking for no output still yields one result.
    const pak::CallResult none = w.call(0);
    ASSERT_TRUE(succeeded(none));
    EXPECT_NE(none.output(), nullptr);
}

// One row of a table: the label shown when it fails, the change made to a valid call, and the
// exact identifier and message expected.
struct ErrorCase {
    const char* what;
    std::function<void(WarpArgs&)> change;
    const char* identifier;
    std::string message;
};

void expectAll(const std::vector<ErrorCase>& cases) {
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Built anew for every row, because a change replaces arrays that WarpArgs owns and must
        // not carry over into the next row.
        WarpArgs w = valid();
        c.change(w);
        EXPECT_TRUE(failedWith(w.call(), c.identifier, c.message));
    }
}

ArrayPtr structWith(const char* name, ArrayPtr value) {
    std::vector<std::pair<const char*, ArrayPtr>> fields;
    fields.emplace_back(name, std::move(value));
    return structOf(fields);
}

// A null argument leaves its field out, which is how the missing-field cases are made. With both
// null the struct gets an unrelated field instead, so that it is still a struct with a field but
// has neither of the required ones.
ArrayPtr rWith(ArrayPtr rdata, ArrayPtr padmethod) {
    std::vector<std::pair<const char*, ArrayPtr>> fields;
    if (rdata) fields.emplace_back("rdata", std::move(rdata));
    if (padmethod) fields.emplace_back("padmethod", std::move(padmethod));
    if (fields.empty()) fields.emplace_back("other", pak::makeScalar(1));
    return structOf(fields);
}

TEST(AxiswarpErrors, TheResamplerStructAndItsFieldsInOrder) {
    // Several rows are wrong in more than one way to fix the order of the checks. A numeric rdata
    // is reported although padmethod is missing as well, and a missing K is reported although "x"
    // names no pad method.
    expectAll({
        {"R a number", [](WarpArgs& w) { w.R = pak::makeScalar(1); }, "Images:axiswarp:inputRMustBeStruct",
         "R must be a struct."},
        {"R without fields (rdata first)", [](WarpArgs& w) { w.R = rWith(nullptr, nullptr); },
         "Images:axiswarp:missingRdataFieldInR", "R must have an rdata field."},
        {"rdata a number", [](WarpArgs& w) { w.R = rWith(pak::makeScalar(1), nullptr); },
         "Images:axiswarp:rdataMustBeAStruct", "R.rdata must be a struct."},
        {"no padmethod", [](WarpArgs& w) { w.R = rWith(structWith("K", emptyDouble()), nullptr); },
         "Images:axiswarp:missingPadmethodFieldInR", "R must have a padmethod field."},
        {"rdata without K", [](WarpArgs& w) { w.R = rWith(structWith("X", emptyDouble()), pak::makeString("x")); },
         "Images:axiswarp:rdataMustHaveKField", "R.rdata must have a K (interpolating kernel) field."},
        {"padmethod a number", [](WarpArgs& w) { w.R = rWith(structWith("K", emptyDouble()), pak::makeScalar(1)); },
         "Images:axiswarp:badPadmethod", PAD},
        {"padmethod of 40 characters", [](WarpArgs& w) { w.R = resampler(emptyDouble(), std::string(40, 'f')); },
         "Images:axiswarp:badPadmethod", PAD},
        {"padmethod Fill", [](WarpArgs& w) { w.R = resampler(emptyDouble(), "Fill"); }, "Images:axiswarp:badPadMethod",
         PAD},
        {"padmethod with a trailing blank", [](WarpArgs& w) { w.R = resampler(emptyDouble(), "fill "); },
         "Images:axiswarp:badPadMethod", PAD},
        {"padmethod wrong and K a number (padmethod first)",
         [](WarpArgs& w) { w.R = resampler(pak::makeScalar(5), "wrap"); }, "Images:axiswarp:badPadMethod", PAD},
        {"K a number", [](WarpArgs& w) { w.R = resampler(pak::makeScalar(5), "fill"); },
         "Images:axiswarp:inputKMustBeEmptyOrCellArray",
         "K (interpolating kernel array) should be either empty or a cell array."},
        {"A of class int64",
         [](WarpArgs& w) {
             // Keeps the 3 x 4 shape, so only the class is wrong.
             w.A = pak::makeArray<int64_t>({3, 4});
         },
         "Images:axiswarp:unsuppDataType", "Unsupported data type."},
        {"A a cell",
         [](WarpArgs& w) {
             // Twelve cells, as many as A's elements, so the count agrees with SIZE_A and the
             // class alone is at fault; the text case below has twelve letters for the same
             // reason.
             std::vector<ArrayPtr> items(12);
             for (auto& item : items) item = pak::makeScalar(1);
             w.A = cellOf(std::move(items));
         },
         "Images:axiswarp:unsuppDataType", "Unsupported data type."},
        {"A text", [](WarpArgs& w) { w.A = pak::makeString("abcdefghijkl"); }, "Images:axiswarp:unsuppDataType",
         "Unsupported data type."},
    });
}

TEST(AxiswarpErrors, RStructArrayIsReadAtItsFirstElement) {
    const char* names[] = {"rdata", "padmethod"};
    const int32_t dims[2] = {1, 2};
    ArrayPtr r(qlCreateStructArray(2, dims, 2, names));
    // release() hands the value over to the struct, so the temporary ArrayPtr no longer frees it.
    qlSetField(r.get(), 0, "rdata", structWith("K", kernel(1, {1, 0})).release());
    qlSetField(r.get(), 0, "padmethod", pak::makeString("fill").release());
    // A numeric padmethod is refused when it is read, and this element has no rdata either, so the
    // call can succeed only if the second element is ignored.
    qlSetField(r.get(), 1, "padmethod", pak::makeScalar(3).release());
    WarpArgs w = valid();
    w.R = std::move(r);
    const pak::CallResult result = w.call();
    ASSERT_TRUE(succeeded(result));
    EXPECT_EQ(pak::values<double>(result.output()), (std::vector<double>{1, 2, 4, 5}));
}

// The upper limit is the largest signed 32-bit integer, 2^31 - 1.
const std::string SIZE_A = "SIZE_A must be a full double vector of whole sizes from 0 to 2147483647.";
const std::string SIZE_B = "SIZE_B must be a full double vector of whole sizes from 0 to 2147483647.";
const std::string AXES_A =
    "AXES_A must be a full double vector of distinct whole dimension numbers from 1 to the length of SIZE_A.";
const std::string AXES_B =
    "AXES_B must be a full double vector of distinct whole dimension numbers from 1 to the length of SIZE_B.";
// For the valid call this means 2 x 2 x 2: B's sizes 2 and 2, then two coordinates for each
// location.
const std::string M_SHAPE = "M must have B's sizes along AXES_B followed by one entry per transform dimension of A.";
const std::string F_SHAPE = "Each dimension of F must be 1 or B's size along the matching other dimension.";
const std::string OTHER = "A's other dimensions must match B's first other dimensions in size.";

// Input the loops would have indexed outside the arrays with, or overflowed a count on.
TEST(AxiswarpErrors, BrokenRelationsAreRefusedBeforeAnyWork) {
    // Each row names the first check that must fail. Where a change also upsets a later relation,
    // the expected identifier shows which of the two is tested first.
    expectAll({
        {"SIZE_A single",
         [](WarpArgs& w) {
             // The values are right and only the class is wrong.
             w.sizeA = pak::makeArray<float>({1, 2}, {3, 4});
         },
         "Images:axiswarp:badSizeA", SIZE_A},
        {"SIZE_A negative",
         [](WarpArgs& w) {
             // The product of -3 and -4 is 12, A's own element count, so comparing counts alone
             // would let these sizes through.
             w.sizeA = row({-3, -4});
         },
         "Images:axiswarp:badSizeA", SIZE_A},
        {"SIZE_A fractional",
         [](WarpArgs& w) {
             // Cut down to a whole number, 3.5 would become the valid size 3.
             w.sizeA = row({3.5, 4});
         },
         "Images:axiswarp:badSizeA", SIZE_A},
        {"SIZE_A NaN",
         [](WarpArgs& w) {
             // NaN makes every ordered comparison false, so a plain test for a size below 0 would
             // not catch it.
             w.sizeA = row({NaN, 4});
         },
         "Images:axiswarp:badSizeA", SIZE_A},
        {"SIZE_A beyond 32 bits",
         [](WarpArgs& w) {
             // This is 2^32 + 3, which would wrap to the harmless-looking size 3 in 32 bits.
             w.sizeA = row({3, 4294967299.0});
         },
         "Images:axiswarp:badSizeA", SIZE_A},
        {"SIZE_A sparse", [](WarpArgs& w) { w.sizeA = pak::makeSparse(1, 2); }, "Images:axiswarp:badSizeA", SIZE_A},
        {"SIZE_A product beyond 32 bits",
         [](WarpArgs& w) {
             // 65536 x 65536 is 2^32, too large already, and it is refused even though the last 0
             // makes the whole product 0.
             w.sizeA = row({65536, 65536, 0});
         },
         "Images:axiswarp:sizeATooLarge", "SIZE_A describes more elements than 32-bit offsets can address."},
        {"AXES_A int32",
         [](WarpArgs& w) {
             w.axesA = pak::makeArray<int32_t>({1, 2}, {1, 2});
         },
         "Images:axiswarp:badAxesA", AXES_A},
        {"AXES_A zero",
         [](WarpArgs& w) {
             // Dimension numbers start at 1, so 0 would become index -1.
             w.axesA = row({0, 2});
         },
         "Images:axiswarp:badAxesA", AXES_A},
        {"AXES_A beyond SIZE_A",
         [](WarpArgs& w) {
             // SIZE_A has two entries, so there is no dimension 3.
             w.axesA = row({1, 3});
         },
         "Images:axiswarp:badAxesA", AXES_A},
        {"AXES_A repeated",
         [](WarpArgs& w) {
             // Both numbers are in range; only the repetition is wrong.
             w.axesA = row({2, 2});
         },
         "Images:axiswarp:badAxesA", AXES_A},
        {"AXES_A fractional",
         [](WarpArgs& w) {
             w.axesA = row({1, 1.5});
         },
         "Images:axiswarp:badAxesA", AXES_A},
        {"SIZE_B negative",
         [](WarpArgs& w) {
             w.sizeB = row({2, -2});
         },
         "Images:axiswarp:badSizeB", SIZE_B},
        {"AXES_B NaN",
         [](WarpArgs& w) {
             w.axesB = row({1, NaN});
         },
         "Images:axiswarp:badAxesB", AXES_B},
        {"SIZE_B product beyond 32 bits",
         [](WarpArgs& w) {
             // Only other dimensions are added, so M still fits; the product is 2^34 elements.
             w.sizeB = row({2, 2, 65536, 65536});
         },
         "Images:axiswarp:sizeBTooLarge", "SIZE_B describes more elements than 32-bit offsets can address."},
        {"SIZE_B bytes beyond 32 bits",
         [](WarpArgs& w) {
             // 2 x 2 x 65536 x 8192 is 2^31 elements, one more than a signed 32-bit integer holds,
             // and 2^34 bytes as doubles. It shares its identifier with the case above.
             w.sizeB = row({2, 2, 65536, 8192});
         },
         "Images:axiswarp:sizeBTooLarge", "SIZE_B describes more elements than 32-bit offsets can address."},
        {"K with fewer elements than transform dimensions",
         [](WarpArgs& w) {
             // Two kernels for three transform dimensions. SIZE_A gets a trailing 1 so that axis 3
             // exists while the count stays at 12. M now has too few coordinates as well, but the
             // kernel count is reported first.
             std::vector<ArrayPtr> items;
             items.push_back(kernel(1, {1, 0}));
             items.push_back(kernel(1, {1, 0}));
             w.R = resampler(cellOf(std::move(items)), "fill");
             w.axesA = row({1, 2, 3});
             w.sizeA = row({3, 4, 1});
         },
         "Images:axiswarp:tooFewKernels", "K must have one element per transform dimension of A."},
        {"half-width beyond 32-bit tap counts",
         [](WarpArgs& w) {
             // A kernel has about twice its half-width in taps, here 4e9, which is beyond 2^31 - 1
             // for a single dimension.
             w.R = resampler(kernel(2e9, {1, 0}), "fill");
         },
         "Images:axiswarp:kernelTooWide", "A kernel's half-width gives more taps than 32-bit counts can hold."},
        {"tap product beyond 32 bits",
         [](WarpArgs& w) {
             // The one kernel serves both dimensions. Its 80000 taps fit a 32-bit count, but the
             // 80000 x 80000 = 6.4e9 neighbours of a location do not.
             w.R = resampler(kernel(40000, {1, 0}), "fill");
         },
         "Images:axiswarp:tooManyNeighbors", "The kernels give more taps or neighbours than 32-bit counts can hold."},
        {"A sparse", [](WarpArgs& w) { w.A = pak::makeSparse(3, 4); }, "Images:axiswarp:inputAMustBeFull",
         "A must be a full array."},
        {"SIZE_A not A's element count",
         [](WarpArgs& w) {
             // Gives 16 elements where A has 12.
             w.sizeA = row({4, 4});
         },
         "Images:axiswarp:sizeAMismatch", "SIZE_A must give as many elements as A has."},
        {"A with more other dimensions than B",
         [](WarpArgs& w) {
             // A and SIZE_A agree on 24 elements, but A's third dimension, of size 2, has no
             // counterpart in the 2 x 2 B.
             w.A = pak::makeArray<double>({3, 4, 2});
             w.sizeA = row({3, 4, 2});
         },
         "Images:axiswarp:otherSizeMismatch", OTHER},
        {"A's other size not B's",
         [](WarpArgs& w) {
             w.A = pak::makeArray<double>({3, 4, 2});
             w.sizeA = row({3, 4, 2});
             // B now has a matching third dimension, but of size 3 against A's 2.
             w.sizeB = row({2, 2, 3});
         },
         "Images:axiswarp:otherSizeMismatch", OTHER},
        {"M single",
         [](WarpArgs& w) {
             w.M = pak::makeArray<float>({2, 2, 2});
         },
         "Images:axiswarp:badM", "M must be a full double array."},
        {"M sparse", [](WarpArgs& w) { w.M = pak::makeSparse(4, 2); }, "Images:axiswarp:badM",
         "M must be a full double array."},
        {"M too short",
         [](WarpArgs& w) {
             // Holds 4 values where two coordinates for each of 4 locations need 8.
             w.M = pak::makeArray<double>({2, 2});
         },
         "Images:axiswarp:mSizeMismatch", M_SHAPE},
        {"M's leading sizes in the wrong order",
         [](WarpArgs& w) {
             // M has the 12 values that 2 x 3 locations with two coordinates need, so only the
             // order of its sizes, 3 x 2 instead of 2 x 3, gives it away.
             w.sizeB = row({2, 3});
             w.M = pak::makeArray<double>({3, 2, 2});
         },
         "Images:axiswarp:mSizeMismatch", M_SHAPE},
        {"M with three coordinates for two dimensions",
         [](WarpArgs& w) {
             // The leading sizes are right, but A has only two transform dimensions.
             w.M = pak::makeArray<double>({2, 2, 3});
         },
         "Images:axiswarp:mSizeMismatch", M_SHAPE},
        {"F single",
         [](WarpArgs& w) {
             w.F = pak::makeArray<float>({1, 1}, {1});
         },
         "Images:axiswarp:badF", "F must be empty or a full double array."},
        {"F sparse", [](WarpArgs& w) { w.F = pak::makeSparse(1, 1); }, "Images:axiswarp:badF",
         "F must be empty or a full double array."},
        {"F longer than B's other dimension",
         [](WarpArgs& w) {
             // B's one other dimension has size 3, so F may have 1 or 3 entries along it, not 4. M
             // still fits because the sizes along AXES_B stay 2 and 2.
             w.sizeB = row({2, 2, 3});
             w.F = pak::makeArray<double>({4, 1});
         },
         "Images:axiswarp:fSizeMismatch", F_SHAPE},
        {"F with a dimension B lacks",
         [](WarpArgs& w) {
             // Both of B's dimensions are transform dimensions here, so F has nothing to vary
             // along and its second size would have to be 1.
             w.F = pak::makeArray<double>({1, 2});
         },
         "Images:axiswarp:fSizeMismatch", F_SHAPE},
    });
}

}  // namespace
