// The checks every call passes, in their order, and the method lookup after them.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "dilerode_call.h"
#include "host_runtime.h"

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();

// The five inputs of a call that passes every check, and how many of them are passed.
struct Args {
    // The defaults pass every check, so a test changes just the input it is about. With count at
    // 4, m is not passed; a test of M must also set count to 5.
    pak::ArrayPtr method = pak::makeString("dilate_gray_flat");
    pak::ArrayPtr image = pak::makeArray<double>({3, 3}, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    pak::ArrayPtr nhood = pak::makeArray<double>({3, 3}, std::vector<double>(9, 1.0));
    pak::ArrayPtr height = pak::makeArray<double>({3, 3});
    pak::ArrayPtr m = pak::makeScalar(7);
    int count = 4;

    pak::CallResult call() const {
        std::vector<const qlArray*> all{method.get(), image.get(), nhood.get(), height.get(), m.get()};
        // Inputs are dropped from the end, so a count of 3 leaves out the height and M. Counts
        // above 5 would add null pointers, which is why the six-input test builds its own list.
        all.resize(static_cast<size_t>(count));
        return pak::call("dilerode", all);
    }
};

// Faults for the later checks: every row spoils all inputs checked after its own fault as
// well, so a row shows that its check comes first.
pak::ArrayPtr badName() { return pak::makeString("no_such_method"); }
// Real, full and of class double, so the NaN is its one fault.
pak::ArrayPtr nanImage() { return pak::makeArray<double>({2, 2}, {1, NaN, 3, 4}); }
// Two elements, so it is judged as a mask and not as a scalar connectivity.
pak::ArrayPtr nhoodWith2() { return pak::makeArray<double>({1, 2}, {1, 2}); }
// 2 x 2 fits neither the 3 x 3 masks nor the 1 x 2 one, so its size is wrong in each row that uses
// it.
pak::ArrayPtr smallHeight() { return pak::makeArray<double>({2, 2}); }
// Double and whole-numbered, but not a scalar.
pak::ArrayPtr pairM() { return pak::makeArray<double>({1, 2}, {1, 2}); }
pak::ArrayPtr ones3x3() { return pak::makeArray<double>({3, 3}, std::vector<double>(9, 1.0)); }
// The height that fits ones3x3, for the rows whose fault lies in M or in the name.
pak::ArrayPtr zeros3x3() { return pak::makeArray<double>({3, 3}); }

pak::ArrayPtr structImage() {
    const int32_t dims[] = {1, 1};
    const char* names[] = {"value"};
    // The pointer takes over the new array, a 1 x 1 struct with one field.
    return pak::ArrayPtr(qlCreateStructArray(2, dims, 1, names));
}

// All inputs of one call: method, image, nhood, height, M and how many of them are passed.
Args inputs(pak::ArrayPtr method, pak::ArrayPtr image, pak::ArrayPtr nhood, pak::ArrayPtr height, pak::ArrayPtr m,
            int count) {
    // Starts from the good defaults and replaces all five arrays and the count, so nothing of the
    // defaults is left in the result.
    Args a;
    a.method = std::move(method);
    a.image = std::move(image);
    a.nhood = std::move(nhood);
    a.height = std::move(height);
    a.m = std::move(m);
    a.count = count;
    return a;
}

// One row of the table. The inputs are held as a function, so their arrays are created when the
// test runs and not while the table is initialized, before main.
struct OrderCase {
    const char* what;
    std::function<Args()> arrange;
    const char* identifier;
    const char* message;
};

// The rows follow the order of the checks. From the char image on, each row carries the unknown
// name, yet only the last one reports it: the lookup comes after all input checks. A new check
// needs a row at its place, with the inputs before it good and those after it spoiled.
const OrderCase ORDER[] = {
    {"three inputs", [] { return inputs(pak::makeScalar(1), nanImage(), nhoodWith2(), smallHeight(), pairM(), 3); },
     "Images:dilerode:tooFewInputs", "Not enough input arguments."},
    {"numeric method", [] { return inputs(pak::makeScalar(1), nanImage(), nhoodWith2(), smallHeight(), pairM(), 5); },
     "Images:dilerode:firstInputMustBeMethodString", "First input argument must be a method string."},
    {"char image", [] { return inputs(badName(), pak::makeString("abc"), nhoodWith2(), smallHeight(), pairM(), 5); },
     "Images:dilerode:inputImageMustBeNumericOrLogical", "Input image must be numeric or logical."},
    {"cell image", [] { return inputs(badName(), pak::makeCell({}), nhoodWith2(), smallHeight(), pairM(), 5); },
     "Images:dilerode:inputImageMustBeNumericOrLogical", "Input image must be numeric or logical."},
    {"struct image", [] { return inputs(badName(), structImage(), nhoodWith2(), smallHeight(), pairM(), 5); },
     "Images:dilerode:inputImageMustBeNumericOrLogical", "Input image must be numeric or logical."},
    {"sparse image", [] { return inputs(badName(), pak::makeSparse(3, 3), nhoodWith2(), smallHeight(), pairM(), 5); },
     "Images:dilerode:inputImageMustBeNonsparse", "Input image must not be sparse."},
    {"complex image with NaN",
     [] {
         // The real part holds a NaN too, so the message shows that realness is tested before the
         // scan for NaN.
         return inputs(badName(), pak::makeComplex<double>({1, 2}, {NaN, 1}, {0, 2}), nhoodWith2(), smallHeight(),
                       pairM(), 5);
     },
     "Images:dilerode:inputImageMustBeReal", "Input image must be real."},
    {"double image with NaN last",
     [] {
         // The NaN is the last element, so a scan that stops early would miss it.
         return inputs(badName(), pak::makeArray<double>({2, 2}, {1, 2, 3, NaN}), nhoodWith2(), smallHeight(), pairM(),
                       5);
     },
     "Images:dilerode:expectedNonnan", "Input image may not contain NaNs."},
    {"single image with NaN",
     [] {
         // Single images are scanned for NaN like double ones.
         return inputs(badName(), pak::makeArray<float>({1, 2}, {0, std::nanf("")}), nhoodWith2(), smallHeight(),
                       pairM(), 5);
     },
     "Images:dilerode:expectedNonnan", "Input image may not contain NaNs."},
    {"logical nhood",
     [] {
         // Its value 1 would be a valid mask as a double, so the class alone is refused.
         return inputs(badName(), pak::makeScalar(1), pak::makeLogical({1, 1}, {1}), smallHeight(), pairM(), 5);
     },
     "Images:neighborhood:domainMustBeRealDoubleArray", "DOMAIN must be a real double array."},
    {"nhood with a 2", [] { return inputs(badName(), pak::makeScalar(1), nhoodWith2(), smallHeight(), pairM(), 5); },
     "Images:neighborhood:invalidDomain", "DOMAIN can contain only 0s and 1s."},
    {"scalar nhood 2",
     [] { return inputs(badName(), pak::makeScalar(1), pak::makeScalar(2), smallHeight(), pairM(), 5); },
     "Images:neighborhood:invalidScalarDomain", "If DOMAIN is a scalar, it must be 0, 1, 4, 6, 8, 18, or 26."},
    {"sparse height of another size",
     [] { return inputs(badName(), pak::makeScalar(1), ones3x3(), pak::makeSparse(2, 2), pairM(), 5); },
     "Images:dilerode:heightMustBeNonsparse", "Height must not be sparse."},
    {"single height of another size",
     [] {
         // Class and size are both wrong; the class is reported first.
         return inputs(badName(), pak::makeScalar(1), ones3x3(), pak::makeArray<float>({2, 2}), pairM(), 5);
     },
     "Images:dilerode:heightMustBeDoubleArray", "Height must be a double array."},
    {"complex height of another size",
     [] {
         // Being complex is reported before the wrong size 1 x 2.
         return inputs(badName(), pak::makeScalar(1), ones3x3(), pak::makeComplex<double>({1, 2}, {0, 0}, {1, 1}),
                       pairM(), 5);
     },
     "Images:dilerode:heightMustBeReal", "Height must be real."},
    {"height 1x9 for a 3x3 nhood",
     [] {
         // Nine elements like the mask, so comparing element counts would not be enough: the
         // dimensions themselves must match.
         return inputs(badName(), pak::makeScalar(1), ones3x3(), pak::makeArray<double>({1, 9}), pairM(), 5);
     },
     "Images:dilerode:nhoodAndHeightMustHaveSameSize", "Neighborhood and height must have the same size."},
    {"height 3x3x2 for a 3x3 nhood",
     [] {
         // The first two dimensions agree with the mask, so the check has to see the third one as
         // well.
         return inputs(badName(), pak::makeScalar(1), ones3x3(), pak::makeArray<double>({3, 3, 2}), pairM(), 5);
     },
     "Images:dilerode:nhoodAndHeightMustHaveSameSize", "Neighborhood and height must have the same size."},
    {"M 1x2", [] { return inputs(badName(), pak::makeScalar(1), ones3x3(), zeros3x3(), pairM(), 5); },
     "Images:dilerode:inputMMustBeDoubleScalar", "M must be a double scalar."},
    {"M single",
     [] {
         // A scalar with the whole value 3; only its class is wrong.
         return inputs(badName(), pak::makeScalar(1), ones3x3(), zeros3x3(), pak::makeArray<float>({1, 1}, {3}), 5);
     },
     "Images:dilerode:inputMMustBeDoubleScalar", "M must be a double scalar."},
    {"M 2.5", [] { return inputs(badName(), pak::makeScalar(1), ones3x3(), zeros3x3(), pak::makeScalar(2.5), 5); },
     "Images:dilerode:inputMMustBeInteger", "M must be an integer."},
    {"M NaN", [] { return inputs(badName(), pak::makeScalar(1), ones3x3(), zeros3x3(), pak::makeScalar(NaN), 5); },
     "Images:dilerode:inputMMustBeInteger", "M must be an integer."},
    {"unknown name", [] { return inputs(badName(), pak::makeScalar(1), ones3x3(), zeros3x3(), pak::makeScalar(7), 5); },
     "Images:dilerode:unknownMethodString", "Unknown method string."},
};

class CheckOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(CheckOrder, FirstFailingCheckDecides) {
    // The arrays must live until the call returns, because call() passes plain pointers to them.
    // The local variable keeps them.
    const Args args = GetParam().arrange();
    EXPECT_TRUE(failedWith(args.call(), GetParam().identifier, GetParam().message));
}

// GoogleTest takes only letters, digits and underscores in these names, so "M 2.5" becomes M_2_5.
// Descriptions in the table must still differ after this replacement, as test names have to be
// unique.
INSTANTIATE_TEST_SUITE_P(Dilerode, CheckOrder, ::testing::ValuesIn(ORDER), [](const auto& info) {
    std::string name;
    // The cast is needed because isalnum is undefined for negative char values.
    for (const char* c = info.param.what; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
});

TEST(DilerodeInputs, TheGoodArgumentsPass) {
    Args args;
    // The other tests rely on this: if the defaults failed a check, a refusal would not show that
    // the changed input caused it.
    EXPECT_TRUE(succeeded(args.call()));
}

// M is checked for every method when exactly five inputs come, and not at all with six.
TEST(DilerodeInputs, MIsCheckedForEveryMethodWithFiveInputsOnly) {
    const struct {
        const char* what;
        std::function<pak::ArrayPtr()> m;
        const char* identifier;
    } badMs[] = {
        {"2.5", [] { return pak::makeScalar(2.5); }, "Images:dilerode:inputMMustBeInteger"},
        {"NaN", [] { return pak::makeScalar(NaN); }, "Images:dilerode:inputMMustBeInteger"},
        {"1x2",
         [] {
             return pak::makeArray<double>({1, 2}, {1, 2});
         },
         "Images:dilerode:inputMMustBeDoubleScalar"},
    };
    // The image stays the default double matrix, which the binary and packed methods do not take.
    // That the error is still about M shows that M is checked before a method looks at its image.
    for (const char* method : {"dilate_binary", "erode_binary", "dilate_binary_packed", "erode_binary_packed",
                               "dilate_gray_flat", "erode_gray_flat", "dilate_gray_nonflat", "erode_gray_nonflat"}) {
        for (const auto& bad : badMs) {
            SCOPED_TRACE(::testing::Message() << method << " M " << bad.what);
            // Fresh arguments in each round, so nothing carries over from the previous method or
            // bad M.
            Args five;
            five.method = pak::makeString(method);
            five.m = bad.m();
            five.count = 5;
            EXPECT_TRUE(failedWithId(five.call(), bad.identifier));
        }
    }
    // Infinity counts as an integer here, while NaN does not, so the call goes through.
    Args inf;
    inf.m = pak::makeScalar(Inf);
    inf.count = 5;
    EXPECT_TRUE(succeeded(inf.call()));

    Args six;
    // The same 2.5 is refused when five inputs come; a sixth one turns the check off.
    six.m = pak::makeScalar(2.5);
    pak::ArrayPtr extra = pak::makeString("ignored");
    // The list is written out because Args holds five inputs only.
    pak::CallResult r = pak::call(
        "dilerode", {six.method.get(), six.image.get(), six.nhood.get(), six.height.get(), six.m.get(), extra.get()});
    EXPECT_TRUE(succeeded(r));
}

TEST(DilerodeInputs, OnlyExactNamesSelectAMethod) {
    // Another case, a trailing blank, the empty name, a bare beginning and a longer name: neither
    // prefixes nor near matches may be accepted.
    for (const char* name : {"Dilate_gray_flat", "dilate_gray_flat ", "", "dilate", "dilate_gray_flat_x"}) {
        SCOPED_TRACE(name);
        Args args;
        args.method = pak::makeString(name);
        EXPECT_TRUE(failedWith(args.call(), "Images:dilerode:unknownMethodString", "Unknown method string."));
    }
}

// A name that holds a NUL character after a valid name is not that name.
TEST(DilerodeInputs, ANameWithAnEmbeddedNulIsUnknown) {
    // 16 characters of a valid name, the NUL and an x make 18. A comparison that stopped at the
    // NUL would see the valid name.
    const std::u16string text = u"dilate_gray_flat" + std::u16string(1, u'\0') + u"x";
    Args args;
    args.method = pak::makeNumeric(qlCHAR_CLASS, {1, static_cast<int32_t>(text.size())});
    // Copies by iterator range and not as a C string, so the NUL and the x after it arrive in the
    // array.
    std::copy(text.begin(), text.end(), static_cast<qlChar*>(qlGetData(args.method.get())));
    EXPECT_TRUE(failedWith(args.call(), "Images:dilerode:unknownMethodString", "Unknown method string."));
}

TEST(DilerodeInputs, EveryTableNameReachesItsMethod) {
    // Each method's own first check shows that the name reached it.
    const struct {
        const char* name;
        const char* identifier;
    } table[] = {
        {"dilate_binary", "Images:dilerode:inputImageMustBeLogicalForDilateMethod"},
        {"erode_binary", "Images:dilerode:inputImageMustBeLogicalForErodeMethod"},
        {"dilate_binary_packed", "Images:dilerode:inputImageMustBeUint32ForPackedMethods"},
        {"erode_binary_packed", "Images:dilerode:inputImageMustBeUint32ForPackedMethods"},
        {"dilate_gray_flat", "Images:dilerode:internalInvalidClass"},
        {"erode_gray_flat", "Images:dilerode:internalInvalidClass"},
        {"dilate_gray_nonflat", "Images:dilerode:internalInvalidClass"},
        {"erode_gray_nonflat", "Images:dilerode:internalInvalidClass"},
    };
    // An int64 image passes the common checks, being numeric, real and full, but none of the eight
    // methods takes it. One image therefore draws a refusal from each of them.
    pak::ArrayPtr int64Image = pak::makeArray<int64_t>({2, 2}, {1, 2, 3, 4});
    pak::ArrayPtr square = pak::makeArray<double>({3, 3}, std::vector<double>(9, 1.0));
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(failedWithId(dilerode_test::run(row.name, int64Image.get(), square.get()), row.identifier));
    }
}

}  // namespace
