// dilerode: (METHOD, IMAGE, NHOOD, HEIGHT[, M]) -> the dilated or eroded image.
#include "check_order.h"

#include <limits>

namespace {

// Starts from a valid flat grey dilation: a 3 x 3 double image, a full 3 x 3 domain, heights of
// the same size and M = 1. The image, domain and height builders give some fields precedence over
// others, which limits the faults that can be combined.
struct MorphCall {
    int numInputs = 5;
    bool methodIsText = true;
    std::string method = "dilate_gray_flat";
    // The kind of image is one field, so of two changes to it only the last applied survives.
    // Cell, sparse and complex images therefore never stand next to each other in a list; a NaN
    // has its own flag and can join a complex image.
    enum class Image { Double, Cell, Sparse, Complex } image = Image::Double;
    bool imageNaN = false;
    qlClassID domainClass = qlDOUBLE_CLASS;
    bool domainSparse = false;
    double domainValue = 1;
    qlClassID heightClass = qlDOUBLE_CLASS;
    bool heightSparse = false;
    bool heightComplex = false;
    pak::Dims heightDims = {3, 3};
    qlClassID mClass = qlDOUBLE_CLASS;
    pak::Dims mDims = {1, 1};
    double m = 1;

    pak::CallResult call() const {
        std::vector<pak::ArrayPtr> in;
        in.push_back(methodIsText ? pak::makeString(method) : pak::makeScalar(1));
        in.push_back(makeImage());
        // The sparse form takes the domain's class along, so a logical sparse domain shows both
        // faults at once. domainValue is not used for it.
        in.push_back(domainSparse ? pak::makeSparse(3, 3, domainClass) : makeDomain());
        // Class and size carry over to the sparse height as well, while heightComplex is dropped.
        in.push_back(heightSparse ? pak::makeSparse(heightDims[0], heightDims[1], heightClass)
                                  : pak::makeNumeric(heightClass, heightDims, heightComplex));
        pak::ArrayPtr mArray = pak::makeNumeric(mClass, mDims);
        // A class other than double is written as float, so mClass may only be double or single;
        // any further class needs its own branch. Only the first element is set, even when mDims
        // asks for two.
        if (mClass == qlDOUBLE_CLASS) qlGetPr(mArray.get())[0] = m;
        else static_cast<float*>(qlGetData(mArray.get()))[0] = static_cast<float>(m);
        in.push_back(std::move(mArray));
        // numInputs may go from 0 to 5; the 3 used by tooFew leaves METHOD, IMAGE and NHOOD.
        in.erase(in.begin() + numInputs, in.end());  // calls with fewer inputs
        return pak::call("dilerode", raw(in));
    }

    // Cell and sparse images return early and so ignore imageNaN. For the others the NaN goes into
    // element 4, the centre of the 3 x 3 array, which requires a scan of the contents to find it.
    pak::ArrayPtr makeImage() const {
        if (image == Image::Cell) return pak::makeCell({});
        if (image == Image::Sparse) return pak::makeSparse(3, 3);
        pak::ArrayPtr a = pak::makeNumeric(qlDOUBLE_CLASS, {3, 3}, image == Image::Complex);
        if (imageNaN) qlGetPr(a.get())[4] = std::numeric_limits<double>::quiet_NaN();
        return a;
    }

    pak::ArrayPtr makeDomain() const {
        pak::ArrayPtr a = pak::makeNumeric(domainClass, {3, 3});
        // Values are written through a double pointer, so this must not run for a logical domain,
        // whose elements are narrower. domainValue has no effect there, and twosDomain works only
        // on a full double domain.
        if (domainClass == qlDOUBLE_CLASS)
            for (int i = 0; i < 9; ++i) qlGetPr(a.get())[i] = domainValue;
        return a;
    }
};

using C = MorphCall;
using Image = C::Image;
const Check<C> tooFew{"Images:dilerode:tooFewInputs", [](C& c) { c.numInputs = 3; }};
const Check<C> notText{"Images:dilerode:firstInputMustBeMethodString", [](C& c) { c.methodIsText = false; }};
const Check<C> cellImage{"Images:dilerode:inputImageMustBeNumericOrLogical", [](C& c) { c.image = Image::Cell; }};
const Check<C> sparseImage{"Images:dilerode:inputImageMustBeNonsparse", [](C& c) { c.image = Image::Sparse; }};
const Check<C> complexImage{"Images:dilerode:inputImageMustBeReal", [](C& c) { c.image = Image::Complex; }};
const Check<C> nanImage{"Images:dilerode:expectedNonnan", [](C& c) { c.imageNaN = true; }};
const Check<C> logicalDomain{"Images:neighborhood:domainMustBeRealDoubleArray",
                             [](C& c) { c.domainClass = qlLOGICAL_CLASS; }};
const Check<C> sparseDomain{"Images:neighborhood:domainMustBeNonsparse", [](C& c) { c.domainSparse = true; }};
const Check<C> twosDomain{"Images:neighborhood:invalidDomain", [](C& c) { c.domainValue = 2; }};
const Check<C> sparseHeight{"Images:dilerode:heightMustBeNonsparse", [](C& c) { c.heightSparse = true; }};
// This and singleHeight lead to one identifier by two routes. The lists use the logical class
// beside the sparse height and the single class beside the complex one.
const Check<C> logicalHeight{"Images:dilerode:heightMustBeDoubleArray", [](C& c) { c.heightClass = qlLOGICAL_CLASS; }};
const Check<C> singleHeight{"Images:dilerode:heightMustBeDoubleArray", [](C& c) { c.heightClass = qlSINGLE_CLASS; }};
const Check<C> complexHeight{"Images:dilerode:heightMustBeReal", [](C& c) { c.heightComplex = true; }};
const Check<C> heightSize{"Images:dilerode:nhoodAndHeightMustHaveSameSize", [](C& c) { c.heightDims = {3, 2}; }};
const Check<C> mNotScalar{"Images:dilerode:inputMMustBeDoubleScalar", [](C& c) { c.mDims = {1, 2}; }};
const Check<C> mSingle{"Images:dilerode:inputMMustBeDoubleScalar", [](C& c) { c.mClass = qlSINGLE_CLASS; }};
// 2.5 is exact in float too, so next to mSingle the value is still a fraction after the
// conversion.
const Check<C> mFraction{"Images:dilerode:inputMMustBeInteger", [](C& c) { c.m = 2.5; }};
// Differs from the valid name in its capital D alone, which pins that method names are matched
// with regard to case.
const Check<C> unknownMethod{"Images:dilerode:unknownMethodString", [](C& c) { c.method = "Dilate_gray_flat"; }};
// The name is a known one, but the image is double. Since this and unknownMethod both set method,
// they cannot form a pair, and each follows mFraction in a list of its own.
const Check<C> binaryOfDouble{"Images:dilerode:inputImageMustBeLogicalForDilateMethod",
                              [](C& c) { c.method = "dilate_binary"; }};

// A sparse array is numeric and never complex, so the image's own tests follow the method
// test one at a time; a sparse domain holds no element the value tests could refuse.
TEST(CheckOrder, Dilerode) {
    expectEarlierCheckReported<C>({tooFew, notText, cellImage});
    expectEarlierCheckReported<C>({notText, sparseImage, logicalDomain});
    expectEarlierCheckReported<C>(
        {notText, complexImage, nanImage, logicalDomain, sparseDomain, sparseHeight, logicalHeight});
    // twosDomain is kept away from logicalDomain and sparseDomain because either of them would
    // make domainValue ineffective; nanImage and sparseHeight hold its place in the order.
    expectEarlierCheckReported<C>({nanImage, twosDomain, sparseHeight});
    expectEarlierCheckReported<C>({singleHeight, complexHeight, heightSize, mNotScalar});
    // heightSize appears here again to link this list to the one before, with the other way of
    // breaking the test of M.
    expectEarlierCheckReported<C>({heightSize, mSingle, mFraction, unknownMethod});
    expectEarlierCheckReported<C>({mFraction, binaryOfDouble});
}

}  // namespace
