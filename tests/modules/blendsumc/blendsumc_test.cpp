// blendsumc: argument checks and their order, conversion to each result class, every kernel
// against a plain reference, empty and logical inputs, failed allocations.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "allocation_failures.h"
#include "call_scope.h"
#include "module_test.h"
#include "pak.h"

namespace {

using pak::ArrayPtr;

// NaN never compares equal, so tests that expect it in a result use std::isnan. In the conversion
// table it appears as an input only, where the integer classes give 0.
const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();

// The tests hand these texts to failedWith along with an identifier, and the check table points at
// them by address, so a message reworded in the module has to be reworded here too.
const std::string TOO_FEW = "BLENDSUMC expected at least two inputs.";
const std::string TOO_MANY = "BLENDSUMC expected at most three inputs.";
const std::string LENGTH =
    "Function blendsumc expected its second input argument, SCALARS,\n"
    "to have the same length as IMAGES or be one element longer.";
// The checks on the arrays and on the class name report as blendsum, without the final c, in both
// the text and the identifier. The checks on the argument count, the lengths, the cell and SCALARS
// report as blendsumc. The tables below depend on this split.
const std::string CLASS = "Function blendsum expected its array input arguments (A1, A2, ...) to have the same class.";
const std::string SIZE = "Function blendsum expected its array input arguments (A1, A2, ...) to be the same size.";
const std::string INVALID =
    "Function blendsum expected its array input \n"
    "arguments (A1, A2, ...) to be numeric or logical, real, and full.";
const std::string OUTPUT_CLASS =
    "Function blendsum expected its last input argument, OUTPUT_CLASS,\n"
    "to be a string containing the name of a numeric class.";

// The cast from double is defined only when the value fits T, so callers pass values within the
// range of the class. No size check is made: the array must have room for values.size() elements.
template <typename T>
void store(qlArray* a, const std::vector<double>& values) {
    auto* p = static_cast<T*>(qlGetData(a));
    for (size_t i = 0; i < values.size(); ++i) p[i] = static_cast<T>(values[i]);
}

// An array of the given class holding `values` (each must be exact in that class).
ArrayPtr arrayOf(qlClassID classId, const pak::Dims& dims, const std::vector<double>& values) {
    // makeNumeric picks the element type at run time, so the switch has to name the matching C++
    // type. A mismatch would write elements of the wrong width. Logical elements are one byte each
    // and share the uint8 case.
    ArrayPtr a = pak::makeNumeric(classId, dims);
    switch (classId) {
        case qlLOGICAL_CLASS:
        case qlUINT8_CLASS: store<uint8_t>(a.get(), values); break;
        case qlINT8_CLASS: store<int8_t>(a.get(), values); break;
        case qlUINT16_CLASS: store<uint16_t>(a.get(), values); break;
        case qlINT16_CLASS: store<int16_t>(a.get(), values); break;
        case qlUINT32_CLASS: store<uint32_t>(a.get(), values); break;
        case qlINT32_CLASS: store<int32_t>(a.get(), values); break;
        case qlSINGLE_CLASS: store<float>(a.get(), values); break;
        case qlDOUBLE_CLASS: store<double>(a.get(), values); break;
        // ADD_FAILURE marks the test as failed but does not leave the function, so an array with
        // no values stored is still returned.
        default: ADD_FAILURE() << "unexpected class " << classId;
    }
    return a;
}

ArrayPtr row(const std::vector<double>& values) {
    return pak::makeArray<double>({1, static_cast<int32_t>(values.size())}, values);
}

// Takes ownership of the array. It is moved in with push_back because building the vector from a
// braced list would copy the pointer.
ArrayPtr cellOf(ArrayPtr a) {
    std::vector<ArrayPtr> items;
    items.push_back(std::move(a));
    return pak::makeCell(std::move(items));
}

// The optional tells an omitted third argument from one that is given: without a value the module
// sees two inputs, otherwise three. The name array is a local that lives until the call returns,
// so the raw pointer stays valid.
pak::CallResult blend(const qlArray* images, const qlArray* scalars, std::optional<std::string> outputClass = {}) {
    if (!outputClass) return pak::call("blendsumc", {images, scalars});
    ArrayPtr name = pak::makeString(*outputClass);
    return pak::call("blendsumc", {images, scalars, name.get()});
}

// ---------------------------------------------------------------------------------------------
// Argument checks

template <typename... Arrays>
std::vector<ArrayPtr> list(Arrays... arrays) {
    // ArrayPtr is moved, not copied, so the vector is filled by a fold over the comma operator.
    // That runs left to right and keeps the arrays in argument order, which matters because the
    // position decides which input an array becomes.
    std::vector<ArrayPtr> v;
    (v.push_back(std::move(arrays)), ...);
    return v;
}

// Ones of class single. As SCALARS they fail the class check even when their length is right, so a
// row can break that late check as well as the one it tests. As IMAGES they stand for something
// that is not a cell.
ArrayPtr singles(int count) { return pak::makeArray<float>({1, count}, std::vector<float>(count, 1.0f)); }
ArrayPtr doubles(int count) { return pak::makeArray<double>({1, count}, std::vector<double>(count, 1.0)); }

// One message serves two failures, an input that is not a cell and a cell without elements.
const std::string NOT_A_CELL =
    "Function blendsumc expected its first input argument, IMAGES, to be a nonempty cell array.";
// Complex doubles pass this check, as ComplexScalarsAreReadThroughTheirRealPart shows; other
// classes and sparse doubles do not.
const std::string SCALARS_CLASS =
    "Function blendsumc expected its second input argument, SCALARS, to be a full double array.";

// The inputs are a function rather than ready arrays, so nothing is created in the runtime while
// the table is initialised, and the test that runs a row owns a fresh set.
struct CheckCase {
    const char* name;
    std::function<std::vector<ArrayPtr>()> inputs;
    const char* identifier;
    const std::string* message;
};

// In the order the checks run. Each row breaks its own check and, where it can, every check
// after it too (single SCALARS of the wrong length, an unknown class name, arrays of mixed
// class, size and kind), so a check moved earlier or later changes some row's error.
const CheckCase checkCases[] = {
    {"no inputs", [] { return std::vector<ArrayPtr>{}; }, "Images:blendsumc:tooFewInputs", &TOO_FEW},
    {"one input", [] { return list(singles(3)); }, "Images:blendsumc:tooFewInputs", &TOO_FEW},
    {"four inputs",
     [] {
         auto v = list(singles(3), singles(7), pak::makeString("bogus"));
         v.push_back(pak::makeString("bogus"));
         return v;
     },
     "Images:blendsumc:tooManyInputs", &TOO_MANY},
    {"length before the cell", [] { return list(singles(3), singles(7), pak::makeString("bogus")); },
     "Images:blendsumc:mismatchedLength", &LENGTH},
    {"length before the arrays",
     [] {
         // Two images allow 2 or 3 scalars, so 4 is the wrong length. The two arrays also differ
         // in class and size, yet the length must be reported, which shows that it is compared
         // before the cell's contents are examined.
         return list(pak::makeCell(list(pak::makeString("ab"), pak::makeArray<float>({3, 1}))), singles(4),
                     pak::makeString("bogus"));
     },
     "Images:blendsumc:mismatchedLength", &LENGTH},
    {"a double SCALARS of the wrong length",
     [] { return list(pak::makeCell(list(row({1}), row({2}), row({3}))), doubles(5)); },
     "Images:blendsumc:mismatchedLength", &LENGTH},
    {"a complex double SCALARS of the wrong length",
     [] {
         // One complex element for two images. Being complex must not change how the length is
         // counted or which error comes first.
         return list(pak::makeCell(list(row({1}), row({2}))), pak::makeComplex<double>({1, 1}, {1}, {1}));
     },
     "Images:blendsumc:mismatchedLength", &LENGTH},
    {"IMAGES not a cell", [] { return list(singles(2), singles(2), pak::makeString("bogus")); },
     "Images:blendsumc:imagesMustBeNonemptyCell", &NOT_A_CELL},
    {"IMAGES an empty cell", [] { return list(pak::makeCell({}), singles(1), pak::makeString("bogus")); },
     "Images:blendsumc:imagesMustBeNonemptyCell", &NOT_A_CELL},
    {"class before size, before an invalid A1",
     [] {
         // The pair differs in class (char and single) and in size (1 x 2 and 3 x 1), and A1 is
         // not numeric. The class error has to win over both others.
         return list(pak::makeCell(list(pak::makeString("ab"), pak::makeArray<float>({3, 1}))), singles(2),
                     pak::makeString("bogus"));
     },
     "Images:blendsum:mismatchedArrayClass", &CLASS},
    {"size of A2 before class of A3",
     [] {
         // A2 holds 4 elements like A1 but as 1 x 4 instead of 2 x 2, so comparing element counts
         // would miss it. A3 has the wrong class. Reporting the size shows that each array gets
         // its class and size compared before the next one is looked at, not all classes first.
         return list(pak::makeCell(list(pak::makeArray<double>({2, 2}), pak::makeArray<double>({1, 4}),
                                        pak::makeArray<float>({2, 2}))),
                     singles(3), pak::makeString("bogus"));
     },
     "Images:blendsum:mismatchedArraySize", &SIZE},
    {"size before kind",
     [] {
         // Both are char, so the class comparison passes, and the sizes 1 x 2 and 1 x 3 differ.
         // The size error must come before the refusal of char arrays.
         return list(pak::makeCell(list(pak::makeString("ab"), pak::makeString("abc"))), singles(2),
                     pak::makeString("bogus"));
     },
     "Images:blendsum:mismatchedArraySize", &SIZE},
    {"trailing dimension counts for size",
     [] {
         // The first two dimensions agree, so a comparison that stopped there would accept 4
         // elements against 8.
         return list(pak::makeCell(list(pak::makeArray<uint8_t>({2, 2}), pak::makeArray<uint8_t>({2, 2, 1, 2}))),
                     doubles(2));
     },
     "Images:blendsum:mismatchedArraySize", &SIZE},
    {"complex A2 among equal arrays",
     [] {
         // Class and size agree and A1 is a valid real array, so the only fault in the arrays is
         // the imaginary part of A2. A check of the kind that looked at A1 alone would miss it.
         return list(
             pak::makeCell(list(pak::makeArray<double>({1, 2}), pak::makeComplex<double>({1, 2}, {1, 2}, {3, 4}))),
             singles(2), pak::makeString("bogus"));
     },
     "Images:blendsum:invalidArray", &INVALID},
    {"sparse arrays",
     [] { return list(pak::makeCell(list(pak::makeSparse(2, 2), pak::makeSparse(2, 2))), doubles(2)); },
     "Images:blendsum:invalidArray", &INVALID},
    {"char arrays", [] { return list(pak::makeCell(list(pak::makeString("ab"), pak::makeString("cd"))), doubles(2)); },
     "Images:blendsum:invalidArray", &INVALID},
    {"cells inside IMAGES", [] { return list(pak::makeCell(list(pak::makeCell({}), pak::makeCell({}))), doubles(2)); },
     "Images:blendsum:invalidArray", &INVALID},
    {"class name before SCALARS' class",
     [] { return list(pak::makeCell(list(row({1}), row({2}))), singles(2), pak::makeString("UINT8")); },
     "Images:blendsum:invalidOutputClass", &OUTPUT_CLASS},
    {"single SCALARS",
     [] { return list(pak::makeCell(list(row({1}), row({2}))), singles(2), pak::makeString("uint8")); },
     "Images:blendsumc:scalarsMustBeDouble", &SCALARS_CLASS},
    {"int32 SCALARS",
     [] {
         // One scalar for one image passes the length check, which leaves the class of SCALARS as
         // the fault.
         return list(pak::makeCell(list(row({1}))), pak::makeArray<int32_t>({1, 1}, {1}));
     },
     "Images:blendsumc:scalarsMustBeDouble", &SCALARS_CLASS},
    {"logical SCALARS",
     [] {
         return list(pak::makeCell(list(row({1}))), pak::makeLogical({1, 1}, {1}));
     },
     "Images:blendsumc:scalarsMustBeDouble", &SCALARS_CLASS},
    {"SCALARS' class before the dispatch",
     [] {
         // Logical images without an output class have no kernel and would fail at dispatch with
         // unsuppDataType. The single SCALARS must be reported before that.
         return list(pak::makeCell(list(pak::makeLogical({1, 2}, {0, 1}))), singles(1));
     },
     "Images:blendsumc:scalarsMustBeDouble", &SCALARS_CLASS},
    // Its block holds only the stored elements, so it cannot be read as n doubles.
    {"sparse SCALARS", [] { return list(pak::makeCell(list(row({1}))), pak::makeSparse(1, 1)); },
     "Images:blendsumc:scalarsMustBeDouble", &SCALARS_CLASS},
};

TEST(BlendsumcArguments, ChecksRunInOrderAndTheFirstFailingOneDecides) {
    for (const CheckCase& c : checkCases) {
        SCOPED_TRACE(c.name);
        std::vector<ArrayPtr> inputs = c.inputs();
        // These pointers are borrowed from inputs, which has to stay alive until the call has
        // returned.
        std::vector<const qlArray*> raw;
        for (const ArrayPtr& a : inputs) raw.push_back(a.get());
        EXPECT_TRUE(failedWith(pak::call("blendsumc", raw), c.identifier, *c.message));
    }
}

TEST(BlendsumcArguments, ScalarsHaveTheLengthOfImagesOrOneMore) {
    // With three images the accepted lengths are 3 (weights only) and 4 (weights and an offset).
    // The cases take both of these, their direct neighbours 2 and 5, and an empty SCALARS.
    ArrayPtr images = pak::makeCell(list(row({1, 2}), row({1, 2}), row({1, 2})));
    struct Case {
        int scalarCount;
        bool accepted;
    };
    for (const Case& c : {Case{0, false}, Case{2, false}, Case{3, true}, Case{4, true}, Case{5, false}}) {
        ArrayPtr scalars = doubles(c.scalarCount);
        pak::CallResult r = blend(images.get(), scalars.get());
        if (c.accepted) EXPECT_TRUE(succeeded(r)) << c.scalarCount;
        else EXPECT_TRUE(failedWith(r, "Images:blendsumc:mismatchedLength", LENGTH)) << c.scalarCount;
    }
}

TEST(BlendsumcArguments, ComplexScalarsAreReadThroughTheirRealPart) {
    ArrayPtr images = pak::makeCell(list(row({10, 20}), row({1, 2})));
    // Real parts 0.5 and 3 are the weights and 1 is the offset: 10 * 0.5 + 1 * 3 + 1 = 9 and 20 *
    // 0.5 + 2 * 3 + 1 = 17. The large imaginary parts would show in the result if they were read
    // as scalars.
    ArrayPtr scalars = pak::makeComplex<double>({1, 3}, {0.5, 3, 1}, {100, 100, 100});
    pak::CallResult r = blend(images.get(), scalars.get());
    ASSERT_TRUE(succeeded(r));
    EXPECT_EQ(pak::values<double>(r.output(0)), (std::vector<double>{9, 17}));
}

TEST(BlendsumcArguments, OutputClassNamesMatchWholeAndCaseSensitively) {
    ArrayPtr images = cellOf(row({1}));
    ArrayPtr scalars = row({1});
    // Near misses that a loose comparison would let through: another case, a space on either side,
    // a prefix of a valid name. The names logical and int64 belong to real classes but are not
    // among the eight accepted ones.
    for (const char* bad : {"UINT8", "logical", "uint8 ", " uint8", "uint", "", "int64", "float"})
        EXPECT_TRUE(
            failedWith(blend(images.get(), scalars.get(), bad), "Images:blendsum:invalidOutputClass", OUTPUT_CLASS))
            << '"' << bad << '"';

    // Not text at all, and a name followed by a NUL character.
    ArrayPtr number = pak::makeScalar(9);
    EXPECT_TRUE(failedWith(pak::call("blendsumc", {images.get(), scalars.get(), number.get()}),
                           "Images:blendsum:invalidOutputClass", OUTPUT_CLASS));
    // Six characters, of which the copy fills five, so the sixth keeps the zero it was created
    // with. A comparison that stops at the first NUL would take this for uint8, so the length has
    // to count as well.
    ArrayPtr withNul = pak::makeNumeric(qlCHAR_CLASS, {1, 6});
    const std::u16string text = u"uint8";
    std::copy(text.begin(), text.end(), static_cast<qlChar*>(qlGetData(withNul.get())));
    EXPECT_TRUE(failedWith(pak::call("blendsumc", {images.get(), scalars.get(), withNul.get()}),
                           "Images:blendsum:invalidOutputClass", OUTPUT_CLASS));
}

TEST(BlendsumcArguments, EveryOutputClassNameIsAccepted) {
    // 7 is exact in all eight classes, so the same expected value serves for each name and a
    // failure points at the class and not at rounding.
    ArrayPtr images = cellOf(row({7}));
    ArrayPtr scalars = row({1});
    const std::pair<const char*, qlClassID> names[] = {
        {"uint8", qlUINT8_CLASS},   {"uint16", qlUINT16_CLASS}, {"uint32", qlUINT32_CLASS}, {"double", qlDOUBLE_CLASS},
        {"single", qlSINGLE_CLASS}, {"int8", qlINT8_CLASS},     {"int16", qlINT16_CLASS},   {"int32", qlINT32_CLASS},
    };
    for (const auto& [name, classId] : names) {
        pak::CallResult r = blend(images.get(), scalars.get(), name);
        ASSERT_TRUE(succeeded(r)) << name;
        EXPECT_EQ(qlGetClassID(r.output(0)), classId) << name;
        EXPECT_EQ(pak::valuesAsDouble(r.output(0)), std::vector<double>{7}) << name;
    }
}

TEST(BlendsumcArguments, ClassesWithoutAKernelAreRefusedAtDispatch) {
    ArrayPtr scalars = row({1});
    ArrayPtr logical = cellOf(pak::makeLogical({1, 2}, {0, 1}));
    ArrayPtr int64 = cellOf(pak::makeArray<int64_t>({1, 2}, {1, 2}));
    ArrayPtr uint64 = cellOf(pak::makeArray<uint64_t>({1, 2}, {1, 2}));
    // An empty array is refused like a full one, so the class must be looked up before any
    // shortcut for empty input.
    ArrayPtr emptyLogical = cellOf(pak::makeLogical({0, 3}));
    for (const qlArray* images : {logical.get(), int64.get(), uint64.get(), emptyLogical.get()}) {
        pak::CallResult r = blend(images, scalars.get());
        EXPECT_TRUE(failedWith(r, "Images:blendsumc:unsuppDataType", "Unsupported data type."));
        EXPECT_TRUE(r.outputs.empty());
    }
    // Naming a supported output class does not help here, because int64 has no kernel as an input.
    // Logical input differs: it works once an output class is named, as
    // LogicalInputsCombineAsZeroAndOne shows.
    EXPECT_TRUE(failedWithId(blend(int64.get(), scalars.get(), "double"), "Images:blendsumc:unsuppDataType"));
}

// ---------------------------------------------------------------------------------------------
// Conversion of the combined value v: A1 = v with weight 1, so the result is v converted.

struct ConversionCase {
    // v and expected are matched by index and must have the same length; the test asserts this
    // before it compares elements.
    const char* outputClass;
    std::vector<double> v;
    std::vector<double> expected;
};

// v + 0.5 is formed in double precision: for the largest double below one half the sum rounds
// to 1, so it gives 1; below 2.5 the sum is exact, so the largest double there gives 2.
const double largestBelowHalf = std::nextafter(0.5, 0.0);
// The largest double below whole + 0.5. For whole = 2, adding 0.5 gives a value just under 3,
// which truncates to 2.
double belowHalfAbove(double whole) { return std::nextafter(whole + 0.5, 0.0); }
const double singleMax = std::numeric_limits<float>::max();
// A tie between singles goes to the even neighbour, which here is 2^128, so this value becomes
// infinity. The next double towards zero still rounds to the largest single. The single row tests
// both sides of that edge.
const double singleOverflow = 340282356779733661637539395458142568448.0;  // halfway from the largest single to 2^128

// The values sit around the ends of each range. For int8, 126.5 + 0.5 = 127 still fits, while
// 127.5 would round to 128 and has to stay at 127. In the uint32 row, 2147483648.5 gives
// 2147483649, which a detour through a signed 32-bit integer would lose.
const ConversionCase conversionCases[] = {
    {"uint8",
     {2.5, 2.4999, 254.5, 255.4, 300, -0.4, NaN, Inf, -Inf, 0.5, largestBelowHalf, -3, 7, belowHalfAbove(2)},
     {3, 2, 255, 255, 255, 0, 0, 255, 0, 1, 1, 0, 7, 2}},
    {"int8",
     {2.5, -2.5, -0.5, 127.5, -128.4, -128.6, NaN, 126.5, -127.5, -largestBelowHalf, largestBelowHalf, 0, Inf, -Inf},
     {3, -3, -1, 127, -128, -128, 0, 127, -128, -1, 1, 0, 127, -128}},
    {"uint16", {1.5, 65534.5, 65535.4, 1e9, -1, NaN, 0.4, largestBelowHalf}, {2, 65535, 65535, 65535, 0, 0, 0, 1}},
    {"int16", {-1.5, 32766.5, 32767.5, -32767.5, -32768.5, 1e9, NaN}, {-2, 32767, 32767, -32768, -32768, 32767, 0}},
    {"uint32",
     {4294967294.5, 4294967295.4, 5e9, 2147483648.5, -0.6, NaN, Inf, largestBelowHalf},
     {4294967295, 4294967295, 4294967295, 2147483649, 0, 0, 4294967295, 1}},
    {"int32",
     {2147483646.5, 2147483647.4, -2147483647.5, -2147483648.6, 3e9, -2.5, NaN, -Inf, -largestBelowHalf},
     {2147483647, 2147483647, -2147483648.0, -2147483648.0, 2147483647, -3, 0, -2147483648.0, -1}},
    {"single",
     {0.1, 1e39, -1e39, singleMax, singleOverflow, std::nextafter(singleOverflow, 0.0), -singleOverflow},
     {static_cast<double>(0.1f), Inf, -Inf, singleMax, Inf, singleMax, -Inf}},
    {"double", {0.1, -Inf, Inf, 1e300, -2.5}, {0.1, -Inf, Inf, 1e300, -2.5}},
};

TEST(BlendsumcConversion, RoundsHalvesAwayFromZeroAndSaturatesPerClass) {
    for (const ConversionCase& c : conversionCases) {
        ArrayPtr images = cellOf(row(c.v));
        ArrayPtr scalars = row({1});
        pak::CallResult r = blend(images.get(), scalars.get(), c.outputClass);
        ASSERT_TRUE(succeeded(r)) << c.outputClass;
        const std::vector<double> got = pak::valuesAsDouble(r.output(0));
        ASSERT_EQ(got.size(), c.expected.size());
        // Exact comparison is intended: integer and single results are exact as doubles, and
        // infinities compare equal to themselves. NaN would not, so the floating classes have
        // their NaN test apart.
        for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], c.expected[i]) << c.outputClass << " v = " << c.v[i];
    }
}

TEST(BlendsumcConversion, FloatingResultsKeepNaN) {
    // The 1 beside the NaN shows that a NaN affects its own element and not its neighbour.
    ArrayPtr images = cellOf(row({NaN, 1}));
    ArrayPtr scalars = row({1});
    for (const char* name : {"single", "double"}) {
        pak::CallResult r = blend(images.get(), scalars.get(), name);
        ASSERT_TRUE(succeeded(r));
        const std::vector<double> got = pak::valuesAsDouble(r.output(0));
        EXPECT_TRUE(std::isnan(got[0])) << name;
        EXPECT_EQ(got[1], 1.0) << name;
    }
}

// ---------------------------------------------------------------------------------------------
// Combinations

TEST(BlendsumcCombine, ALastExtraScalarIsTheOffset) {
    ArrayPtr images = cellOf(row({10, 20}));
    // One image and two scalars, so 0.5 is the weight and 3 the offset: 10 * 0.5 + 3 = 8 and 20 *
    // 0.5 + 3 = 13.
    ArrayPtr withOffset = row({0.5, 3});
    pak::CallResult r = blend(images.get(), withOffset.get());
    ASSERT_TRUE(succeeded(r));
    EXPECT_EQ(pak::values<double>(r.output(0)), (std::vector<double>{8, 13}));

    // The module-wide state of the previous call must not leak an offset into this one.
    ArrayPtr noOffset = row({0.5});
    pak::CallResult again = blend(images.get(), noOffset.get());
    ASSERT_TRUE(succeeded(again));
    EXPECT_EQ(pak::values<double>(again.output(0)), (std::vector<double>{5, 10}));
}

TEST(BlendsumcCombine, ResultTakesClassAndShapeOfA1WithoutOutputClass) {
    std::vector<ArrayPtr> items;
    items.push_back(pak::makeArray<uint8_t>({2, 1, 2}, {10, 200, 3, 255}));
    items.push_back(pak::makeArray<uint8_t>({2, 1, 2}, {1, 100, 0, 255}));
    ArrayPtr images = pak::makeCell(std::move(items));
    ArrayPtr scalars = row({0.25, 0.5, -1});
    pak::CallResult r = blend(images.get(), scalars.get());
    ASSERT_TRUE(succeeded(r));
    EXPECT_EQ(qlGetClassID(r.output(0)), qlUINT8_CLASS);
    EXPECT_EQ(pak::dimsOf(r.output(0)), (pak::Dims{2, 1, 2}));
    // 2.5 - 1 + 0.5 = 2, 50 + 50 - 1 = 99, 0.75 - 1 -> 0, 63.75 + 127.5 - 1 = 190.25
    EXPECT_EQ(pak::values<uint8_t>(r.output(0)), (std::vector<uint8_t>{2, 99, 0, 190}));
}

TEST(BlendsumcCombine, NothingIsClippedToTheInputClassBeforeTheEnd) {
    // 200 + 200 overflows uint8 on its own; minus 300 brings it back into range.
    ArrayPtr images =
        pak::makeCell(list(pak::makeArray<uint8_t>({1, 1}, {200}), pak::makeArray<uint8_t>({1, 1}, {200})));
    // If the running sum were held to uint8, 200 + 200 would stop at 255, and 255 - 300 would give
    // 0 in place of 100.
    ArrayPtr scalars = row({1, 1, -300});
    pak::CallResult r = blend(images.get(), scalars.get());
    ASSERT_TRUE(succeeded(r));
    EXPECT_EQ(pak::values<uint8_t>(r.output(0)), std::vector<uint8_t>{100});
}

TEST(BlendsumcCombine, LogicalInputsCombineAsZeroAndOne) {
    // The two rows run through all four pairs of false and true. With weights 2 and 0.5 each pair
    // has its own sum: 0, 2, 0.5 and 2.5.
    ArrayPtr images =
        pak::makeCell(list(pak::makeLogical({1, 4}, {0, 1, 0, 1}), pak::makeLogical({1, 4}, {0, 0, 1, 1})));
    ArrayPtr scalars = row({2, 0.5});
    pak::CallResult r = blend(images.get(), scalars.get(), "double");
    ASSERT_TRUE(succeeded(r));
    EXPECT_EQ(pak::values<double>(r.output(0)), (std::vector<double>{0, 2, 0.5, 2.5}));
}

TEST(BlendsumcCombine, Uint32IsReadAsUnsigned) {
    // Both values have the top bit set. Read as signed 32-bit integers they would come out as -1
    // and -2147483648.
    ArrayPtr images = cellOf(pak::makeArray<uint32_t>({1, 2}, {4294967295u, 2147483648u}));
    ArrayPtr scalars = row({1});
    pak::CallResult r = blend(images.get(), scalars.get(), "double");
    ASSERT_TRUE(succeeded(r));
    EXPECT_EQ(pak::values<double>(r.output(0)), (std::vector<double>{4294967295.0, 2147483648.0}));
}

TEST(BlendsumcCombine, EmptyArraysGiveAnEmptyResultOfTheResultClass) {
    ArrayPtr images = pak::makeCell(list(pak::makeArray<int16_t>({0, 3}), pak::makeArray<int16_t>({0, 3})));
    // Two weights and an offset, with no element to apply them to. The offset must not bring any
    // elements into being: the result stays 0 x 3 and takes its class from the name, not from the
    // int16 inputs.
    ArrayPtr scalars = row({1, 2, 3});
    for (const auto& [name, classId] : {std::pair{"single", qlSINGLE_CLASS}, std::pair{"uint32", qlUINT32_CLASS}}) {
        pak::CallResult r = blend(images.get(), scalars.get(), name);
        ASSERT_TRUE(succeeded(r)) << name;
        EXPECT_EQ(qlGetClassID(r.output(0)), classId);
        EXPECT_EQ(pak::dimsOf(r.output(0)), (pak::Dims{0, 3}));
    }
}

TEST(BlendsumcCombine, TheResultFillsSlotOneEvenWhenNoOutputIsAskedFor) {
    ArrayPtr images = cellOf(row({1, 2}));
    ArrayPtr scalars = row({3});
    pak::CallResult r = pak::call("blendsumc", {images.get(), scalars.get()}, 0);
    ASSERT_TRUE(succeeded(r));
    // An ASSERT, so that a missing result ends the test here and is not dereferenced on the next
    // line.
    ASSERT_NE(r.output(0), nullptr);
    EXPECT_EQ(pak::values<double>(r.output(0)), (std::vector<double>{3, 6}));
}

// ---------------------------------------------------------------------------------------------
// All 64 kernels against a reference written from the definition of the sum and the conversion.

struct ClassInfo {
    qlClassID classId;
    const char* name;
    // For integer classes these limits also drive the saturation in referenceConvert. The floating
    // classes return from it before the limits are looked at.
    double low, high;  // range of the class (for floating classes, a span to draw inputs from)
    bool integer;
};

// Used for both the input and the output class, which gives the 8 * 8 = 64 pairs. The floating
// span is small enough for halves up to a million to be exact in single.
const ClassInfo classes[] = {
    {qlUINT8_CLASS, "uint8", 0, 255, true},
    {qlINT8_CLASS, "int8", -128, 127, true},
    {qlUINT16_CLASS, "uint16", 0, 65535, true},
    {qlINT16_CLASS, "int16", -32768, 32767, true},
    {qlUINT32_CLASS, "uint32", 0, 4294967295.0, true},
    {qlINT32_CLASS, "int32", -2147483648.0, 2147483647, true},
    {qlSINGLE_CLASS, "single", -1e6, 1e6, false},
    {qlDOUBLE_CLASS, "double", -1e6, 1e6, false},
};

// NaN gives 0, the class range saturates, the rest is trunc(v + 0.5) or trunc(v - 0.5).
double referenceConvert(double v, const ClassInfo& out) {
    if (out.classId == qlDOUBLE_CLASS) return v;
    if (out.classId == qlSINGLE_CLASS) return static_cast<float>(v);  // inputs keep v inside the single range
    if (std::isnan(v)) return 0;
    // Saturation comes before rounding. A value that passes both comparisons cannot round out of
    // the range: for uint8, 254.5 gives trunc(255) = 255, and 255.4 has already returned 255.
    if (v > out.high) return out.high;
    if (v < out.low) return out.low;
    // Halves go away from zero: -2.5 gives trunc(-3) = -3, while 2.4 gives trunc(2.9) = 2.
    return v < 0 ? std::trunc(v - 0.5) : v > 0 ? std::trunc(v + 0.5) : 0;
}

// Values exact in the class: its ends, zero, and a spread in between (halves for floating).
std::vector<double> sampleValues(const ClassInfo& c, int count, uint32_t seed) {
    // The same three values lead the samples of every image. With the weights 0.5, -1.25 and 3,
    // which add up to 2.25, and the offset -2.5, uint8 gives 255 * 2.25 - 2.5 = 571.25 at the
    // second element, which must saturate, and the zeros at the third leave the bare offset.
    std::vector<double> v{c.low, c.high, 0};
    uint32_t state = seed;
    while (static_cast<int>(v.size()) < count) {
        // Unsigned arithmetic wraps by definition, so the sequence is the same on each run and
        // platform for a given seed.
        state = state * 1664525u + 1013904223u;
        // The upper 24 bits of the state divided by 2^24 give a fraction from 0 up to but not
        // including 1.
        const double unit = static_cast<double>(state >> 8) / static_cast<double>(1u << 24);
        double x = c.low + unit * (c.high - c.low);
        // Puts x on a grid that the class holds exactly: whole numbers through floor (-0.5 becomes
        // -1), or halves for the floating classes (3.3 becomes 3.5). Without this, the stored
        // element would differ from the value the reference uses.
        x = c.integer ? std::floor(x) : std::round(x * 2) / 2;
        v.push_back(std::min(std::max(x, c.low), c.high));
    }
    return v;
}

TEST(BlendsumcKernels, EveryPairOfClassesMatchesThePlainSum) {
    const std::vector<double> weights{0.5, -1.25, 3.0};
    const double offset = -2.5;  // unlike every weight, so a misread offset shows
    // Must stay a multiple of 4. The arrays are count / 4 by 4, and store writes count values
    // without checking the size, so another count would run past the end.
    const int count = 40;
    for (const ClassInfo& in : classes) {
        std::vector<std::vector<double>> data;
        std::vector<ArrayPtr> items;
        for (size_t j = 0; j < weights.size(); ++j) {
            // Seeds 7, 8 and 9 give the images different data, so weights applied to the wrong
            // image change the sum.
            data.push_back(sampleValues(in, count, 7u + static_cast<uint32_t>(j)));
            items.push_back(arrayOf(in.classId, {count / 4, 4}, data.back()));
        }
        ArrayPtr images = pak::makeCell(std::move(items));
        std::vector<double> scalarValues = weights;
        scalarValues.push_back(offset);
        ArrayPtr scalars = pak::makeArray<double>({1, 4}, scalarValues);
        for (const ClassInfo& out : classes) {
            pak::CallResult r = blend(images.get(), scalars.get(), out.name);
            ASSERT_TRUE(succeeded(r)) << in.name << " -> " << out.name;
            ASSERT_EQ(qlGetClassID(r.output(0)), out.classId);
            const std::vector<double> got = pak::valuesAsDouble(r.output(0));
            for (int i = 0; i < count; ++i) {
                double s = 0;
                // The samples are multiples of one half and the weights multiples of one quarter,
                // so these sums are exact in double precision. The order of the additions cannot
                // change them, which is why the results may be compared for equality.
                for (size_t j = 0; j < weights.size(); ++j) s += data[j][i] * weights[j];
                EXPECT_EQ(got[i], referenceConvert(s + offset, out)) << in.name << " -> " << out.name << " at " << i;
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Each allocation failing in turn ends the call with an out-of-memory error (the runtime
// reclaims what the call held). The call that gets every allocation runs in strict mode, so a
// work block the module forgets to free fails it.

TEST(BlendsumcMemory, EachFailedAllocationEndsTheCallAndTheFullCallFreesItsWork) {
    ASSERT_TRUE(pak::strictMode());
    // Without an offset the sums are 1 + 3 = 4 and 2 + 4 = 6. They are exact in int16 and double
    // alike, so both cases share one expected result.
    ArrayPtr images = pak::makeCell(list(row({1, 2}), row({3, 4})));
    ArrayPtr scalars = row({1, 1});
    ArrayPtr name = pak::makeString("int16");
    struct Case {
        bool withOutputClass;
        // The list is compared whole, so it also fixes how many allocations a call makes: two
        // without an output class, three with one. An allocation added to or removed from the
        // module needs a change here.
        std::vector<std::string> identifiers;  // of each failure in turn
    };
    const Case cases[] = {
        {false, {"Images:blendsumc:outOfMemory", "ql:array:outOfMemory"}},  // pointer table, result
        {true, {"Images:blendsumc:outOfMemory", "Images:blendsumc:outOfMemory", "ql:array:outOfMemory"}},  // text first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.withOutputClass);
        // The input arrays are made before the run and merely passed in the lambda, so their own
        // allocations are not among those made to fail.
        std::vector<const qlArray*> inputs{images.get(), scalars.get()};
        if (c.withOutputClass) inputs.push_back(name.get());
        const AllocationFailureRun run = failEachAllocationInTurn([&] { return pak::call("blendsumc", inputs); });
        std::vector<std::string> identifiers;
        for (const pak::CallResult& r : run.failures) identifiers.push_back(r.identifier);
        EXPECT_EQ(identifiers, c.identifiers);
        ASSERT_TRUE(run.succeeded);
        EXPECT_EQ(pak::valuesAsDouble(run.success.output(0)), (std::vector<double>{4, 6}));
    }
}

}  // namespace

namespace {

// The element loop must step to the very end of an array at the 32-bit element limit without its
// index overflowing (the sanitizer build reports the overflow; an optimised one may write
// through a wrapped index). One byte per element keeps this to 4 GiB.
TEST(BlendsumcLarge, TheLastElementsOfTheLargestArrayAreCombined) {
    // 2^31 - 1 elements, the highest count an int32 can hold. An index stepped beyond it no longer
    // fits in 32 bits.
    const int32_t count = std::numeric_limits<int32_t>::max();
    ArrayPtr a = pak::makeNumeric(qlUINT8_CLASS, {1, count});
    auto* in = static_cast<uint8_t*>(qlGetData(a.get()));
    in[0] = 9;
    // The last three elements get different values, so one that is skipped, repeated or swapped
    // shows in the result.
    in[count - 3] = 1;
    in[count - 2] = 2;
    in[count - 1] = 3;
    // The array is moved into the cell, not copied, which keeps the memory to one input and one
    // output of 2 GiB each.
    ArrayPtr images = cellOf(std::move(a));
    ArrayPtr scalars = row({2, 1});
    pak::CallResult r = blend(images.get(), scalars.get());
    ASSERT_TRUE(succeeded(r));
    const auto* out = static_cast<const uint8_t*>(qlGetData(r.output(0)));
    EXPECT_EQ(out[0], 19);
    // This element was never written and relies on the new array being zero, so it yields the
    // offset alone: 0 * 2 + 1 = 1. The marked ones give 2 * v + 1, such as 9 * 2 + 1 = 19 for the
    // first.
    EXPECT_EQ(out[count - 4], 1);
    EXPECT_EQ(out[count - 3], 3);
    EXPECT_EQ(out[count - 2], 5);
    EXPECT_EQ(out[count - 1], 7);
}

}  // namespace
