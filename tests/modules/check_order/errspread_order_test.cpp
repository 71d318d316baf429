// errspread: (X uint8, MAP m x 3 in [0, 1], Qm, Qe) -> colour-map indices.
#include "check_order.h"

namespace {

// A valid call by default: a 2 x 2 uint8 image, a map of two entries and both quantization values
// inside their ranges. Sizes, classes and values are separate fields, so one input can carry a
// wrong size and a wrong value together.
struct SpreadCall {
    int numInputs = 4;
    qlClassID imageClass = qlUINT8_CLASS;
    pak::Dims imageDims = {2, 2};
    bool imageComplex = false;
    pak::Dims mapDims = {2, 3};
    qlClassID mapClass = qlDOUBLE_CLASS;
    double mapValue = 0.5;
    pak::Dims qmDims = {1, 1};
    pak::Dims qeDims = {1, 1};
    double qm = 5;
    double qe = 6;

    pak::CallResult call() const {
        std::vector<pak::ArrayPtr> in;
        in.push_back(pak::makeNumeric(imageClass, imageDims, imageComplex));
        pak::ArrayPtr map = pak::makeNumeric(mapClass, mapDims);
        // One entry out of range is enough for the range test, so only the first element gets
        // mapValue. A single map is left as created, because the write goes through a double
        // pointer.
        if (mapClass == qlDOUBLE_CLASS) qlGetPr(map.get())[0] = mapValue;
        in.push_back(std::move(map));
        in.push_back(scalar(qmDims, qm));
        in.push_back(scalar(qeDims, qe));
        // numInputs has to lie between 0 and 4; 3 drops Qe.
        in.erase(in.begin() + numInputs, in.end());  // calls with fewer inputs
        return pak::call("errspread", raw(in));
    }

    // Writes the value into every element, so an array of {1, 2} holds acceptable numbers
    // throughout and is wrong in its size alone.
    static pak::ArrayPtr scalar(const pak::Dims& dims, double value) {
        pak::ArrayPtr a = pak::makeNumeric(qlDOUBLE_CLASS, dims);
        for (int32_t i = 0; i < qlGetNumberOfElements(a.get()); ++i) qlGetPr(a.get())[i] = value;
        return a;
    }
};

using C = SpreadCall;
const Check<C> wrongCount{"Images:errspread:wrongNumberOfInputs", [](C& c) { c.numInputs = 3; }};
const Check<C> notUint8{"Images:errspread:imageExpectedUINT8", [](C& c) { c.imageClass = qlDOUBLE_CLASS; }};
// The third size stays 3, so the number of dimensions is the fault and not the number of planes,
// which twoPlanes breaks. Both changes set imageDims, so they are tested in different lists.
const Check<C> fourDims{"Images:errspread:inputImageTooManyDimensions", [](C& c) { c.imageDims = {2, 2, 3, 2}; }};
const Check<C> twoPlanes{"Images:errspread:inputImageInvalidDimensions", [](C& c) { c.imageDims = {2, 2, 2}; }};
const Check<C> complexImage{"Images:errspread:inputImageMustBeReal", [](C& c) { c.imageComplex = true; }};
// Only the row count changes here, and notMby3 changes only the column count. Together they give a
// 1 x 2 map that breaks both tests; assigning the whole size would lose one of them.
const Check<C> oneEntry{"Images:errspread:colormapExpectedAtLeast2Entries", [](C& c) { c.mapDims[0] = 1; }};
// One more than 65536, the largest count the check lets through.
const Check<C> manyEntries{"Images:errspread:colormapTooManyEntries", [](C& c) { c.mapDims[0] = 65537; }};
const Check<C> notMby3{"Images:errspread:colormapMustBeMby3", [](C& c) { c.mapDims[1] = 2; }};
const Check<C> singleMap{"Images:errspread:colormapMustBeReal", [](C& c) { c.mapClass = qlSINGLE_CLASS; }};
const Check<C> qmNotScalar{"Images:errspread:qmMustBeRealDoubleScalar", [](C& c) { c.qmDims = {1, 2}; }};
const Check<C> qeNotScalar{"Images:errspread:qeMustBeRealDoubleScalar", [](C& c) { c.qeDims = {1, 2}; }};
const Check<C> qmZero{"Images:errspread:qmMustBeAtLeastOne", [](C& c) { c.qm = 0.5; }};
// 10 itself passes this check although the identifier speaks of less than ten: tooFine uses 10 and
// gets as far as its own error.
const Check<C> qmEleven{"Images:errspread:qmMustBeLessThanTen", [](C& c) { c.qm = 11; }};
const Check<C> qeZero{"Images:errspread:qeMustBeAtLeastOne", [](C& c) { c.qe = 0; }};
const Check<C> qeHuge{"Images:errspread:qeMustBeNotGreaterThan31", [](C& c) { c.qe = 32; }};
const Check<C> mapAboveOne{"Images:errspread:colormapOutOfRangeVals", [](C& c) { c.mapValue = 1.5; }};
// 10 and 16 each lie in their own range; it is the two together that are refused. This is the one
// check here that needs two fields changed.
const Check<C> tooFine{"Images:errspread:quantizationTooFine", [](C& c) {
                           c.qm = 10;
                           c.qe = 16;
                       }};

// Checks of one value that no single input breaks together (a count below 2 and above 65536,
// a Qm below 1 and above 10) sit in lists of their own.
TEST(CheckOrder, Errspread) {
    expectEarlierCheckReported<C>({wrongCount, notUint8, fourDims});
    // The main chain, twelve checks and eleven pairs. The lists below put the upper limits in the
    // places where this one has the lower limits.
    expectEarlierCheckReported<C>({notUint8, twoPlanes, complexImage, oneEntry, notMby3, singleMap, qmNotScalar,
                                   qeNotScalar, qmZero, qeZero, mapAboveOne, tooFine});
    expectEarlierCheckReported<C>({complexImage, manyEntries, notMby3});
    expectEarlierCheckReported<C>({qeNotScalar, qmEleven, qeHuge, mapAboveOne});
}

}  // namespace
