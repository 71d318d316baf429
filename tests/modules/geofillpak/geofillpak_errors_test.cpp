// geofillpak: the order of the argument checks and the error of every refused input.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <limits>
#include <vector>

#include "allocation_failures.h"
#include "module_test.h"
#include "pak.h"

namespace {

// Narrowed with float() in the single-precision row it is still a NaN, so one constant serves both
// floating classes.
const double NaN = std::numeric_limits<double>::quiet_NaN();

// One row of the table. It holds a function instead of arrays, so the arrays of a row exist only
// while that row runs.
struct ErrorCase {
    const char* name;
    std::function<std::vector<pak::ArrayPtr>()> inputs;
    const char* identifier;
    const char* message;
};

// The three overloads build on each other and move each pointer in with push_back, because a
// braced vector list would copy its elements.
std::vector<pak::ArrayPtr> arrays(pak::ArrayPtr a) {
    std::vector<pak::ArrayPtr> v;
    v.push_back(std::move(a));
    return v;
}
std::vector<pak::ArrayPtr> arrays(pak::ArrayPtr a, pak::ArrayPtr b) {
    auto v = arrays(std::move(a));
    v.push_back(std::move(b));
    return v;
}
std::vector<pak::ArrayPtr> arrays(pak::ArrayPtr a, pak::ArrayPtr b, pak::ArrayPtr c) {
    auto v = arrays(std::move(a), std::move(b));
    v.push_back(std::move(c));
    return v;
}

// The raw pointers follow the order of the inputs and are only borrowed: the vector passed in
// keeps ownership and must outlive the call.
pak::CallResult callWith(const std::vector<pak::ArrayPtr>& inputs) {
    std::vector<const qlArray*> raw;
    for (const auto& a : inputs) raw.push_back(a.get());
    return pak::call("geofillpak", raw);
}

// Rows that are about shape or connectivity pass an empty value list, since their expected error
// does not depend on the elements.
pak::ArrayPtr dbl(pak::Dims dims, std::vector<double> v) { return pak::makeArray<double>(dims, v); }

// Rows with two faults fix the order of the checks: the error expected is the one of the check
// that must come first. Moving a check in the module can therefore break a row even though both
// errors are still raised.
TEST(GeofillpakErrors, EachRefusedInputGivesItsError) {
    const std::vector<ErrorCase> cases = {
        {"no inputs", [] { return std::vector<pak::ArrayPtr>{}; }, "Images:geofillpak:tooFewInputs",
         "GEOFILLPAK needs at least two input arguments."},
        {"one input",
         [] {
             return arrays(dbl({1, 1}, {1}));
         },
         "Images:geofillpak:tooFewInputs", "GEOFILLPAK needs at least two input arguments."},
        {"four inputs",
         [] {
             // The overloads stop at three arrays, so the fourth is appended by hand.
             auto v = arrays(dbl({1, 1}, {1}), dbl({1, 1}, {1}), pak::makeScalar(8));
             v.push_back(pak::makeScalar(8));
             return v;
         },
         "Images:geofillpak:tooManyInputs", "GEOFILLPAK needs at most three input arguments."},
        {"class before size",
         [] {
             // Wrong in both class and size (uint8 3x4 against double 4x3), so the class must be
             // compared first.
             return arrays(pak::makeArray<uint8_t>({3, 4}), dbl({4, 3}, std::vector<double>(12, 1)));
         },
         "Images:geofill:notSameClass", "Function geofill expected MARKER and MASK to have the same class."},
        {"transposed sizes",
         [] {
             // Both arrays have 12 elements, so comparing element counts would not catch this.
             return arrays(dbl({3, 4}, {}), dbl({4, 3}, {}));
         },
         "Images:geofill:notSameSize", "Function geofill expected MARKER and MASK to be the same size."},
        {"dimension counts",
         [] {
             // The first two sizes agree and only the number of dimensions differs, 4 elements
             // against 8.
             return arrays(dbl({2, 2}, {}), dbl({2, 2, 2}, {}));
         },
         "Images:geofill:notSameSize", "Function geofill expected MARKER and MASK to be the same size."},
        {"sparse", [] { return arrays(pak::makeSparse(3, 3), pak::makeSparse(3, 3)); },
         "Images:geofill:expectedRealNonsparse", "Function geofill expected MARKER and MASK to be real and nonsparse."},
        {"complex mask",
         [] {
             // Only the mask is complex, so testing the marker alone would let this through.
             return arrays(dbl({1, 2}, {0, 0}), pak::makeComplex<double>({1, 2}, {1, 1}, {1, 0}));
         },
         "Images:geofill:expectedRealNonsparse", "Function geofill expected MARKER and MASK to be real and nonsparse."},
        {"NaN before marker above mask",
         [] {
             // Element 1 already breaks the order, 9 over 1, while the NaN comes second. The
             // expected error requires both arrays to be searched for NaN before an order fault is
             // reported.
             return arrays(dbl({1, 2}, {9, 0}), dbl({1, 2}, {1, NaN}));
         },
         "Images:geofill:containsNaN", "MARKER and MASK may not contain NaNs."},
        {"single NaN in marker",
         [] {
             return arrays(pak::makeArray<float>({2, 1}, {0, float(NaN)}), pak::makeArray<float>({2, 1}, {1, 1}));
         },
         "Images:geofill:containsNaN", "MARKER and MASK may not contain NaNs."},
        {"marker above mask",
         [] {
             return arrays(dbl({1, 1}, {2}), dbl({1, 1}, {1}));
         },
         "Images:geofill:markerGreaterThanMask", "MARKER pixels must be <= MASK pixels."},
        {"int16 marker above mask late",
         [] {
             // The first two pairs are in order, 0 under 9; only the last, 5 over 4, is not, so
             // the comparison has to run to the end.
             return arrays(pak::makeArray<int16_t>({1, 3}, {0, 0, 5}), pak::makeArray<int16_t>({1, 3}, {9, 9, 4}));
         },
         "Images:geofill:markerGreaterThanMask", "MARKER pixels must be <= MASK pixels."},
        {"char", [] { return arrays(pak::makeString("ab"), pak::makeString("cd")); }, "Images:geofill:badClass",
         "Unsupported input class."},
        {"int64",
         [] {
             // Sizes and order are valid here, which leaves the class as the only reason for
             // refusal.
             return arrays(pak::makeArray<int64_t>({1, 2}, {0, 1}), pak::makeArray<int64_t>({1, 2}, {1, 1}));
         },
         "Images:geofill:badClass", "Unsupported input class."},
        {"connectivity without a neighbourhood",
         [] {
             return arrays(dbl({2, 2}, {}), dbl({2, 2}, {}), pak::makeScalar(5));
         },
         "Images:neighborhood:invalidScalarDomain", "If DOMAIN is a scalar, it must be 0, 1, 4, 6, 8, 18, or 26."},
        {"connectivity of class int64",
         [] {
             // A 1x3 block of ones has odd sizes and plain values, so what is refused is the class
             // of the connectivity and not its shape.
             return arrays(dbl({2, 2}, {}), dbl({2, 2}, {}), pak::makeArray<int64_t>({1, 3}, {1, 1, 1}));
         },
         "Images:neighborhood:unsupportedDataType", "Unsupported data type."},
        // Its block holds only the stored elements, so it cannot be read as a full mask.
        {"sparse connectivity",
         [] {
             return arrays(dbl({3, 3}, {}), dbl({3, 3}, {}), pak::makeSparse(3, 3, qlLOGICAL_CLASS));
         },
         "Images:neighborhood:domainMustBeNonsparse", "DOMAIN must not be sparse."},
    };
    // The arrays from inputs() are temporaries that live until the end of the full expression,
    // long enough for the call and the check. EXPECT rather than ASSERT lets the remaining rows
    // run after a failure.
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(failedWith(callWith(c.inputs()), c.identifier, c.message));
    }
}

// Non-empty char and int64 inputs are refused in the table above, and so is connectivity 5.
// Success here means the test for emptiness comes before both of those checks.
TEST(GeofillpakErrors, EmptyInputsComeBackAsACopyWhateverTheirClass) {
    const std::vector<std::pair<qlClassID, pak::Dims>> cases = {
        {qlCHAR_CLASS, {0, 0}}, {qlINT64_CLASS, {0, 3}}, {qlDOUBLE_CLASS, {2, 0, 4}}, {qlLOGICAL_CLASS, {1, 0}}};
    for (const auto& [classId, dims] : cases) {
        SCOPED_TRACE(int(classId));
        pak::ArrayPtr marker = pak::makeNumeric(classId, dims);
        // Marker and mask agree in class and size, so the checks below hold for a copy of either
        // one.
        pak::ArrayPtr mask = pak::makeNumeric(classId, dims);
        pak::ArrayPtr badConn = pak::makeScalar(5);  // never looked at for empty input
        pak::CallResult r = pak::call("geofillpak", {marker.get(), mask.get(), badConn.get()});
        ASSERT_TRUE(succeeded(r));
        EXPECT_EQ(qlGetClassID(r.output()), classId);
        EXPECT_EQ(pak::dimsOf(r.output()), dims);
    }
}

TEST(GeofillpakErrors, EqualMarkerAndMaskAreAccepted) {
    pak::ArrayPtr a = pak::makeArray<double>({1, 1}, {3});
    // The same array serves as both arguments, so this covers aliased inputs as well as the equal
    // case 3 <= 3.
    pak::CallResult r = pak::call("geofillpak", {a.get(), a.get()});
    ASSERT_TRUE(succeeded(r));
    EXPECT_EQ(pak::values<double>(r.output()), std::vector<double>{3});
}

// Every allocation the call makes may fail; each failure ends the call with an out-of-memory
// error, and the call that gets all it asks for frees every block it took (strict mode).
TEST(GeofillpakErrors, EachFailedAllocationIsAnOutOfMemoryErrorAndTheFullCallFreesAll) {
    // Random relief with the marker a fixed depth below it: the anti-raster scan leaves
    // many elements that can still raise a neighbour, so the queue grows several times.
    const int32_t side = 64;
    // The fixed seed gives the same pixels on every run, so a failing run can be repeated.
    std::mt19937 rng(5);
    std::vector<uint8_t> mask(side * side), marker(side * side);
    for (size_t i = 0; i < mask.size(); ++i) {
        mask[i] = uint8_t(rng() % 256);
        // The marker stays at or below the mask, or the call would be refused: mask 200 gives 160,
        // and mask 30 gives 0 instead of wrapping round.
        marker[i] = mask[i] > 40 ? uint8_t(mask[i] - 40) : 0;
    }
    pak::ArrayPtr I = pak::makeArray<uint8_t>({side, side}, marker);
    pak::ArrayPtr J = pak::makeArray<uint8_t>({side, side}, mask);
    const AllocationFailureRun run = failEachAllocationInTurn([&] {
        return pak::call("geofillpak", {I.get(), J.get()});
    });
    int queueFailures = 0;
    for (const pak::CallResult& r : run.failures) {
        // Position 0 means that the message begins with this text; when the text is absent find
        // returns npos and the check fails too.
        EXPECT_EQ(r.message.find("Out of memory"), 0u) << r;
        if (r.identifier == "Images:sequencepak:outOfMemory") ++queueFailures;
        else
            EXPECT_TRUE(r.identifier == "Images:neighborhood:outOfMemory" ||
                        r.identifier == "Images:geofill:outOfMemory" || r.identifier == "ql:array:outOfMemory")
                << r;
    }
    EXPECT_GE(queueFailures, 3);  // construction and at least one growth
}

}  // namespace
