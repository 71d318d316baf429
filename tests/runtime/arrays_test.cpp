// The array library: classes, shapes, data access, creation limits, strings, cells and fields.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "call_scope.h"
#include "host_error.h"
#include "pak.h"

using pak::ArrayPtr;

namespace {

// One row of expected answers for a class that stores plain elements. numeric is false for logical
// and char even though both keep their elements in a data block like the others.
struct ClassCase {
    qlClassID id;
    const char* name;
    int32_t elementSize;
    bool numeric;
};

const ClassCase CLASSES[] = {
    {qlLOGICAL_CLASS, "logical", 1, false}, {qlCHAR_CLASS, "char", 2, false},    {qlDOUBLE_CLASS, "double", 8, true},
    {qlSINGLE_CLASS, "single", 4, true},    {qlINT8_CLASS, "int8", 1, true},     {qlUINT8_CLASS, "uint8", 1, true},
    {qlINT16_CLASS, "int16", 2, true},      {qlUINT16_CLASS, "uint16", 2, true}, {qlINT32_CLASS, "int32", 4, true},
    {qlUINT32_CLASS, "uint32", 4, true},    {qlINT64_CLASS, "int64", 8, true},   {qlUINT64_CLASS, "uint64", 8, true},
};

TEST(Arrays, EveryClassHasItsPredicatesSizeAndZeroedData) {
    // Each predicate is compared with a condition on c.id, so a row checks both that the right
    // predicate answers true and that the others answer false.
    for (const ClassCase& c : CLASSES) {
        SCOPED_TRACE(c.name);
        ArrayPtr a = pak::makeNumeric(c.id, {3, 4, 2});
        EXPECT_EQ(qlGetClassID(a.get()), c.id);
        EXPECT_STREQ(qlGetClassName(a.get()), c.name);
        EXPECT_EQ(qlGetElementSize(a.get()), c.elementSize);
        EXPECT_EQ(qlIsNumeric(a.get()), c.numeric);
        EXPECT_EQ(qlIsDouble(a.get()), c.id == qlDOUBLE_CLASS);
        EXPECT_EQ(qlIsSingle(a.get()), c.id == qlSINGLE_CLASS);
        EXPECT_EQ(qlIsUint8(a.get()), c.id == qlUINT8_CLASS);
        EXPECT_EQ(qlIsUint32(a.get()), c.id == qlUINT32_CLASS);
        EXPECT_EQ(qlIsInt32(a.get()), c.id == qlINT32_CLASS);
        EXPECT_EQ(qlIsLogical(a.get()), c.id == qlLOGICAL_CLASS);
        EXPECT_EQ(qlIsChar(a.get()), c.id == qlCHAR_CLASS);
        EXPECT_FALSE(qlIsStruct(a.get()));
        EXPECT_FALSE(qlIsComplex(a.get()));
        EXPECT_FALSE(qlIsSparse(a.get()));
        // The typed accessors must return null for a foreign class instead of handing out its data
        // under the wrong element type. Comparing two booleans covers both directions in one line.
        EXPECT_EQ(qlGetLogicals(a.get()) != nullptr, c.id == qlLOGICAL_CLASS);
        EXPECT_EQ(qlGetPr(a.get()) != nullptr, c.id == qlDOUBLE_CLASS);
        EXPECT_EQ(qlGetImagData(a.get()), nullptr);
        const auto* bytes = static_cast<const unsigned char*>(qlGetData(a.get()));
        // The shape 3 x 4 x 2 gives 24 elements, so a double array has 192 bytes to check. ASSERT
        // stops at the first nonzero byte instead of reporting each one.
        for (int i = 0; i < 24 * c.elementSize; ++i) ASSERT_EQ(bytes[i], 0);
    }
}

TEST(Arrays, ShapeOperations) {
    ArrayPtr a = pak::makeArray<double>({3, 4, 5});
    EXPECT_EQ(qlGetNumberOfDimensions(a.get()), 3);
    EXPECT_EQ(qlGetM(a.get()), 3);
    // qlGetN folds all dimensions after the first into one column count, here 4 * 5 = 20, so M * N
    // is still the element count.
    EXPECT_EQ(qlGetN(a.get()), 20);
    EXPECT_EQ(qlGetNumberOfElements(a.get()), 60);
    EXPECT_FALSE(qlIsEmpty(a.get()));

    // Trailing singletons beyond the second dimension are dropped; fewer than two are padded.
    EXPECT_EQ(pak::dimsOf(pak::makeArray<double>({3, 4, 1, 1}).get()), (pak::Dims{3, 4}));
    EXPECT_EQ(pak::dimsOf(pak::makeArray<double>({5}).get()), (pak::Dims{5, 1}));
    EXPECT_EQ(pak::dimsOf(pak::makeArray<double>({}).get()), (pak::Dims{1, 1}));
    // A singleton between larger dimensions has to stay: dropping it would turn 2 x 1 x 3 into 2 x
    // 3.
    EXPECT_EQ(pak::dimsOf(pak::makeArray<double>({2, 1, 3}).get()), (pak::Dims{2, 1, 3}));

    ArrayPtr empty = pak::makeArray<uint8_t>({0, 7, 2});
    EXPECT_TRUE(qlIsEmpty(empty.get()));
    // The column count is still 7 * 2 = 14 although the zero first dimension leaves no elements,
    // so a nonzero N does not mean there is data to read.
    EXPECT_EQ(qlGetN(empty.get()), 14);
    EXPECT_EQ(qlGetNumberOfElements(empty.get()), 0);
    // An empty array still has a non-null data pointer. Code must therefore test for emptiness
    // with qlIsEmpty or the element count, not with the pointer.
    EXPECT_NE(qlGetData(empty.get()), nullptr);
}

TEST(Arrays, ComplexArraysHaveASeparateImaginaryBlock) {
    ArrayPtr a = pak::makeComplex<double>({1, 2}, {1, 2}, {3, 4});
    EXPECT_TRUE(qlIsComplex(a.get()));
    EXPECT_EQ(pak::values<double>(a.get()), (std::vector<double>{1, 2}));
    EXPECT_EQ(pak::imagValues<double>(a.get()), (std::vector<double>{3, 4}));
    // For a double array the typed and the untyped imaginary accessor lead to the same block, so a
    // write through one is seen through the other.
    EXPECT_EQ(qlGetPi(a.get()), qlGetImagData(a.get()));
}

TEST(Arrays, ScalarReadsTheFirstElementOfAnyClass) {
    EXPECT_EQ(qlGetScalar(pak::makeArray<int8_t>({1, 2}, {-5, 3}).get()), -5.0);
    // 4294967295 is 2^32 - 1, which a double holds exactly. Read through a signed 32-bit type it
    // would come back as -1.
    EXPECT_EQ(qlGetScalar(pak::makeArray<uint32_t>({1, 1}, {4294967295u}).get()), 4294967295.0);
    EXPECT_EQ(qlGetScalar(pak::makeArray<float>({1, 1}, {2.5f}).get()), 2.5);
    EXPECT_EQ(qlGetScalar(pak::makeLogical({1, 1}, {1}).get()), 1.0);
    EXPECT_EQ(qlGetScalar(pak::makeString("A").get()), 65.0);
    // There is no first element to read here, and the defined answer is 0 rather than an error.
    EXPECT_EQ(qlGetScalar(pak::makeArray<double>({0, 0}).get()), 0.0);
}

// Every class with typed elements reads back as doubles, and each numeric type names its class.
TEST(Arrays, ValuesAsDoubleReadsEveryTypedClass) {
    int classes = 0;
    // The visitor calls the lambda once per class and passes a tag type C as template argument,
    // which carries the class ID and the element type.
    ql::forEachTypedClass([&]<typename C>() {
        using T = typename C::type;
        SCOPED_TRACE(ql::findHostClass(C::id)->name);
        ArrayPtr a = pak::makeNumeric(C::id, {1, 3});
        auto* data = static_cast<T*>(qlGetData(a.get()));
        // 100 fits even int8, whose maximum is 127. Logical gets 1 instead, so that its data holds
        // nothing but 0 and 1.
        data[0] = T(0), data[1] = T(1), data[2] = C::id == qlLOGICAL_CLASS ? T(1) : T(100);
        EXPECT_EQ(pak::valuesAsDouble(a.get()), (std::vector<double>{0, 1, C::id == qlLOGICAL_CLASS ? 1.0 : 100.0}));
        if (C::id != qlLOGICAL_CLASS && C::id != qlCHAR_CLASS) {
            EXPECT_EQ(pak::classOf<T>(), C::id);
        }
        ++classes;
    });
    // The checks above sit inside the callback, so a visitor that skipped a class would pass
    // unnoticed without this count.
    EXPECT_EQ(classes, 12);
    // A cell holds arrays, not typed elements, so there is nothing to convert and the result is
    // empty.
    EXPECT_TRUE(pak::valuesAsDouble(pak::makeCell({}).get()).empty());
    EXPECT_EQ(ql::findHostClass(static_cast<qlClassID>(5)), nullptr);
}

TEST(Arrays, DuplicateIsDeep) {
    std::vector<ArrayPtr> items;
    items.push_back(pak::makeComplex<float>({2, 1}, {1, 2}, {3, 4}));
    items.push_back(pak::makeString("abc"));
    ArrayPtr cell = pak::makeCell(std::move(items));
    // Taken after the cell is built, so the difference below counts the copy alone: the cell
    // itself and its two items make 3.
    const int64_t before = ql::liveArrayCount();
    ArrayPtr copy(qlDuplicateArray(cell.get()));
    EXPECT_EQ(ql::liveArrayCount(), before + 3);
    qlArray* original = qlGetCell(cell.get(), 0);
    qlArray* copied = qlGetCell(copy.get(), 0);
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, original);
    // Writing to the original's imaginary block shows whether the copy shares it. Comparing the
    // array pointers alone would miss a copy that reuses the data.
    static_cast<float*>(qlGetImagData(original))[0] = 99;
    EXPECT_EQ(pak::imagValues<float>(copied), (std::vector<float>{3, 4}));
    char text[8];
    EXPECT_EQ(qlGetString(qlGetCell(copy.get(), 1), text, sizeof text), 0);
    EXPECT_STREQ(text, "abc");
    // Destroying the copied cell must also destroy the two items inside it, which brings the count
    // down by 3 again.
    copy.reset();
    EXPECT_EQ(ql::liveArrayCount(), before);
}

TEST(Arrays, StringAccess) {
    ArrayPtr s = pak::makeString("dilate");
    EXPECT_TRUE(qlIsChar(s.get()));
    EXPECT_EQ(pak::dimsOf(s.get()), (pak::Dims{1, 6}));
    char buffer[16];
    EXPECT_EQ(qlGetString(s.get(), buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "dilate");
    EXPECT_EQ(qlGetString(s.get(), buffer, 7), 0);  // exactly fits with its terminator
    EXPECT_NE(qlGetString(s.get(), buffer, 6), 0);  // one too short
    // The failed call still leaves usable text: five characters and the terminator fill the 6
    // bytes. The return value is what tells the caller about the truncation.
    EXPECT_STREQ(buffer, "dilat");
    EXPECT_NE(qlGetString(pak::makeScalar(1).get(), buffer, sizeof buffer), 0);

    char* text = qlArrayToString(s.get());
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "dilate");
    // The text is a block of its own that belongs to the caller, who has to give it back with
    // qlFree.
    qlFree(text);
    EXPECT_EQ(qlArrayToString(pak::makeScalar(1).get()), nullptr);
    // Empty text becomes 0 x 0, not 1 x 0, so code must not count on a char array having one row.
    EXPECT_EQ(pak::dimsOf(pak::makeString("").get()), (pak::Dims{0, 0}));
}

TEST(Arrays, TextKeepsEveryCharacterThroughUtf16) {
    // The mixed row counts 1 for 'a', 2 for the surrogate pair, 1 for 'b' and 1 for the euro sign,
    // 5 in all. Its literal is split because 'b' would otherwise be read as a further hex digit of
    // the escape before it.
    const struct {
        const char* text;
        int32_t units;  // UTF-16 code units the char array holds
    } cases[] = {
        {"plain", 5},
        {"\xC3\xA9t\xC3\xA9", 3},
        {"\xE2\x82\xAC", 1},
        {"\xF0\x9F\x98\x80", 2},
        {"a\xF0\x9F\x98\x80"
         "b\xE2\x82\xAC",
         5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ArrayPtr s = pak::makeString(c.text);
        EXPECT_EQ(qlGetNumberOfElements(s.get()), c.units);
        char buffer[32];
        EXPECT_EQ(qlGetString(s.get(), buffer, sizeof buffer), 0);
        EXPECT_STREQ(buffer, c.text);
    }
}

// A malformed or cut-off sequence becomes one U+FFFD and never swallows the byte after it.
TEST(Arrays, MalformedUtf8BecomesReplacementCharacters) {
    const std::u16string R = u"\uFFFD";
    // The number of replacements depends on the kind of fault. The two bytes of the overlong form
    // give one each, while the three bytes of the encoded surrogate give a single one together.
    const struct {
        const char* text;
        std::u16string units;
    } cases[] = {
        {"\xC3", R},              // a two-byte lead at the very end
        {"a\xE2\x82", u"a" + R},  // a three-byte character cut after two bytes
        {"\xF0\x9F\x98", R},      // a four-byte character cut after three
        {"\xC3"
         "A",
         R + u"A"},               // the byte after a lead is not a continuation
        {"\x80x", R + u"x"},      // a lone continuation byte
        {"\xC0\xAF", R + R},      // an overlong form of '/'
        {"\xED\xA0\x80", R},      // an encoded surrogate
        {"\xF4\x90\x80\x80", R},  // beyond U+10FFFF
        {"\xFF", R},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ArrayPtr s = pak::makeString(c.text);
        const auto* units = static_cast<const char16_t*>(qlGetData(s.get()));
        // The stored units are compared directly. qlGetString would hide a mistake here, since a
        // surrogate wrongly left in the array also reads back as U+FFFD.
        EXPECT_EQ(std::u16string(units, static_cast<size_t>(qlGetNumberOfElements(s.get()))), c.units);
    }
    // An unpaired surrogate in a char array reads back as U+FFFD in UTF-8.
    ArrayPtr lone = pak::makeString("ab");
    // 0xD800 is the first half of a surrogate pair, and the 'b' after it is no second half. The
    // 'b' must survive, so the result is the three bytes of U+FFFD followed by "b".
    static_cast<char16_t*>(qlGetData(lone.get()))[0] = 0xD800;
    char buffer[8];
    EXPECT_EQ(qlGetString(lone.get(), buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer,
                 "\xEF\xBF\xBD"
                 "b");
}

TEST(Arrays, CellAndFieldAccess) {
    std::vector<ArrayPtr> items;
    items.push_back(pak::makeScalar(1));
    ArrayPtr cell = pak::makeCell(std::move(items));
    EXPECT_EQ(qlGetClassID(cell.get()), qlCELL_CLASS);
    EXPECT_NE(qlGetCell(cell.get(), 0), nullptr);
    // The cell has one item, so 1 is the first index past the end. Both this and a negative index
    // give null.
    EXPECT_EQ(qlGetCell(cell.get(), 1), nullptr);
    EXPECT_EQ(qlGetCell(cell.get(), -1), nullptr);

    const char* names[] = {"alpha", "beta"};
    const int32_t dims[2] = {1, 2};
    ArrayPtr st(qlCreateStructArray(2, dims, 2, names));
    EXPECT_TRUE(qlIsStruct(st.get()));
    // release() hands the scalar over: after a successful set the struct owns the value and
    // destroys it with itself.
    EXPECT_EQ(qlSetField(st.get(), 1, "beta", pak::makeScalar(42).release()), 0);
    // Kept in its own ArrayPtr and passed with get(), because a refused set does not take the
    // value over and the caller still has to free it.
    ArrayPtr stray = pak::makeScalar(3);
    EXPECT_NE(qlSetField(st.get(), 0, "gamma", stray.get()), 0);
    EXPECT_EQ(qlGetScalar(qlGetField(st.get(), 1, "beta")), 42.0);
    // An unset field and a missing one both read as null, so the result alone cannot tell a caller
    // which of the two it met.
    EXPECT_EQ(qlGetField(st.get(), 0, "beta"), nullptr);   // present but unset
    EXPECT_EQ(qlGetField(st.get(), 1, "gamma"), nullptr);  // missing field
    EXPECT_EQ(qlGetField(st.get(), 2, "beta"), nullptr);   // index out of range
}

TEST(Arrays, SparseFormIsRecognised) {
    ArrayPtr s = pak::makeSparse(4, 5);
    EXPECT_TRUE(qlIsSparse(s.get()));
    EXPECT_TRUE(qlIsDouble(s.get()));
    // The count is the full 4 * 5 shape, not the number of stored entries, so it must not be used
    // to walk the data of a sparse array.
    EXPECT_EQ(qlGetNumberOfElements(s.get()), 20);
    ArrayPtr copy(qlDuplicateArray(s.get()));
    EXPECT_TRUE(qlIsSparse(copy.get()));
}

TEST(Arrays, RefusesShapesBeyondTheIndexRange) {
    // 46341 * 46341 is 2147488281, which is 4634 over the limit. The last row has no elements at
    // all, yet its other dimensions multiply to 2^32, which no 32-bit column count can hold, so a
    // zero dimension must not cut the check short.
    const struct {
        pak::Dims dims;
        qlClassID id;
    } cases[] = {
        {{65536, 32768}, qlUINT8_CLASS},   // 2^31 elements
        {{46341, 46341}, qlUINT8_CLASS},   // just over 2^31 - 1
        {{16384, 16384}, qlDOUBLE_CLASS},  // 2^28 elements but 2^31 bytes
        {{0, 65536, 65536}, qlUINT8_CLASS},
    };
    for (const auto& c : cases) {
        try {
            pak::makeNumeric(c.id, c.dims);
            // Reached only when creation did not throw. The try block is used instead of
            // EXPECT_THROW so that the identifier can be checked as well.
            ADD_FAILURE() << "created an array beyond the index range";
        } catch (const ql::HostError& e) {
            EXPECT_EQ(e.identifier(), "ql:array:tooLarge");
        }
    }
    EXPECT_THROW(pak::makeArray<double>({-1, 2}), ql::HostError);
}

// The largest accepted size is accepted and one step beyond it refused, for the byte size
// and for the element count. Untouched zero-filled blocks cost address space, not memory.
TEST(Arrays, TheSizeLimitIsExactlyTheIndexRange) {
    const int32_t MAX = std::numeric_limits<int32_t>::max();
    // For doubles MAX / 8 is 268435455, which makes 2147483640 bytes and is accepted. One element
    // more makes 2147483648 bytes, exactly 2^31, and is refused.
    const struct {
        pak::Dims dims;
        qlClassID id;
        bool accepted;
    } cases[] = {
        {{MAX, 1}, qlUINT8_CLASS, true},  // 2^31 - 1 elements and bytes
        {{1, MAX}, qlLOGICAL_CLASS, true},
        {{(MAX - 1) / 2, 1}, qlINT16_CLASS, true},       // 2^31 - 2 bytes
        {{(MAX - 1) / 2 + 1, 1}, qlINT16_CLASS, false},  // 2^31 bytes
        {{MAX / 8, 1}, qlDOUBLE_CLASS, true},
        {{MAX / 8 + 1, 1}, qlDOUBLE_CLASS, false},
        {{MAX, 2}, qlUINT8_CLASS, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.dims[0] << " x " << c.dims[1] << " class " << c.id);
        try {
            // The array is released at the end of each round, before the next large one is
            // requested. Reading or filling its data here would make the system back up to 2 GiB
            // with real memory.
            ArrayPtr a = pak::makeNumeric(c.id, c.dims);
            EXPECT_TRUE(c.accepted);
            // The first factor is widened before the product is taken, since MAX * 2 in the last
            // row would overflow 32 bits if that array were ever created.
            EXPECT_EQ(int64_t(qlGetNumberOfElements(a.get())), int64_t(c.dims[0]) * c.dims[1]);
        } catch (const ql::HostError& e) {
            EXPECT_FALSE(c.accepted);
            EXPECT_EQ(e.identifier(), "ql:array:tooLarge");
        }
    }
}

// A complex array takes two blocks; when the second cannot be had, the first goes too.
TEST(Arrays, AComplexArrayWhoseSecondBlockFailsLeavesNothing) {
    // The counters cover more than this test, so they are read first and compared as differences
    // later.
    const int64_t dataBlocks = ql::liveArrayDataBlockCount();
    const int64_t blocks = ql::liveBlockCount();
    const int64_t arrays = ql::liveArrayCount();
    // The argument is the number of allocations that still succeed: 1 lets the real block through
    // and refuses the imaginary one, 0 refuses at once, and -1 switches the refusals off.
    ql::failAllocationsAfter(1);
    try {
        const int32_t dims[2] = {3, 4};
        qlArray* a = qlCreateNumericArray(2, dims, qlDOUBLE_CLASS, qlCOMPLEX);
        qlDestroyArray(a);
        ADD_FAILURE() << "the second allocation should have failed";
    } catch (const ql::HostError& e) {
        EXPECT_EQ(e.identifier(), "ql:array:outOfMemory");
    }
    // The setting stays in force until it is reset, so without this line later allocations on this
    // thread would fail too.
    ql::failAllocationsAfter(-1);
    EXPECT_EQ(ql::liveArrayDataBlockCount(), dataBlocks);
    EXPECT_EQ(ql::liveBlockCount(), blocks);
    EXPECT_EQ(ql::liveArrayCount(), arrays);
    {
        // The same creation without the forced failure must add exactly two data blocks. This
        // shows that the counter does see them, which gives the unchanged count above its meaning.
        const int32_t dims[2] = {3, 4};
        pak::ArrayPtr a(qlCreateNumericArray(2, dims, qlDOUBLE_CLASS, qlCOMPLEX));
        EXPECT_EQ(ql::liveArrayDataBlockCount(), dataBlocks + 2);
    }
    EXPECT_EQ(ql::liveArrayDataBlockCount(), dataBlocks);
}

TEST(Arrays, AllocationFailureIsAnErrorNotACrash) {
    ql::failAllocationsAfter(0);
    try {
        pak::makeArray<double>({10, 10});
        ADD_FAILURE() << "expected the allocation to fail";
    } catch (const ql::HostError& e) {
        EXPECT_EQ(e.identifier(), "ql:array:outOfMemory");
    }
    // The refusal goes on after the first failure. Array creation reports it by throwing, while a
    // direct qlMalloc here returns null, so its callers have to test the pointer.
    EXPECT_EQ(qlMalloc(8), nullptr);
    ql::failAllocationsAfter(-1);
    void* p = qlMalloc(8);
    EXPECT_NE(p, nullptr);
    qlFree(p);
}

TEST(Memory, ReallocKeepsContentsAndCallocZeroes) {
    auto* p = static_cast<int*>(qlCalloc(4, sizeof(int)));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(p[i], 0);
    p[3] = 17;
    // The new size is in bytes, so the block grows from 16 bytes to 1 MiB. The block may move,
    // which is why p is replaced by the result.
    p = static_cast<int*>(qlRealloc(p, 1 << 20));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[3], 17);
    qlFree(p);
    // Freeing null must be accepted and do nothing.
    qlFree(nullptr);
    // With a 64-bit size_t this product wraps to 2^64 - 4, still so large that the allocator would
    // refuse it by itself. The cases below wrap to small sizes and need the overflow check.
    EXPECT_EQ(qlCalloc(SIZE_MAX / 2, 4), nullptr);
    // A count whose product wraps to a few bytes: the guard, not the allocator, must refuse it.
    EXPECT_EQ(qlCalloc(SIZE_MAX / 8 + 2, 8), nullptr);               // (2^61 + 1) * 8 wraps to 8
    EXPECT_EQ(qlCalloc(size_t(1) << 32, size_t(1) << 32), nullptr);  // wraps to 0
}

TEST(Values, InfinityAndNaN) {
    EXPECT_TRUE(std::isinf(qlGetInf()));
    // std::isinf accepts either sign, so the sign is checked separately.
    EXPECT_GT(qlGetInf(), 0);
    EXPECT_TRUE(qlIsNaN(std::nan("")));
    EXPECT_FALSE(qlIsNaN(qlGetInf()));
}

}  // namespace
