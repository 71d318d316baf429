// axiswarp: (A, M, AXES_A, AXES_B, SIZE_A, SIZE_B, F, R) -> A resampled at M's points.
#include "check_order.h"
#include "warp_call.h"

namespace {

using warptest::row;
using warptest::structOf;

// Describes one call by its departures from a valid one: every field starts at a value the module
// accepts, and a check changes the fields that break it. The fields are kept separate so that two
// changes can be combined without one undoing the other.
struct WarpCall {
    int numInputs = 8;
    int numOutputs = 1;
    bool rIsStruct = true;
    bool hasRdata = true;
    bool rdataIsStruct = true;
    bool hasPadmethod = true;
    bool hasK = true;
    bool kIsCell = true;
    std::string padmethod = "fill";
    bool sizeAText = false, axesAText = false, sizeBText = false, axesBText = false;
    qlClassID aClass = qlDOUBLE_CLASS;
    bool aSparse = false;
    // A is 1 x 4 and SIZE_A is built as {1, sizeACount}, so 4 agrees with A and another value
    // contradicts it.
    double sizeACount = 4;
    qlClassID mClass = qlDOUBLE_CLASS;
    // Two rows go with SIZE_B, which is fixed at {1, 2}.
    int32_t mRows = 2;
    qlClassID fClass = qlDOUBLE_CLASS;
    pak::Dims fDims = {0, 0};

    // Builds all eight inputs in argument order, whatever the fields say, and cuts the list
    // afterwards. The arrays are owned by the local vector and the call gets borrowed pointers, so
    // the vector has to live until the call returns.
    pak::CallResult call() const {
        std::vector<pak::ArrayPtr> in;
        in.push_back(aSparse ? pak::makeSparse(1, 4) : pak::makeNumeric(aClass, {1, 4}));
        in.push_back(pak::makeArray<double>({mRows, 1}, std::vector<double>(static_cast<size_t>(mRows), 1)));
        // Another class replaces the array of ones just added, keeping its position and row count,
        // so a class change and a row change can hold together.
        if (mClass != qlDOUBLE_CLASS) in.back() = pak::makeNumeric(mClass, {mRows, 1});
        in.push_back(textOr(axesAText, row({2})));
        in.push_back(textOr(axesBText, row({2})));
        in.push_back(textOr(sizeAText, row({1, sizeACount})));
        in.push_back(textOr(sizeBText, row({1, 2})));
        in.push_back(pak::makeNumeric(fClass, fDims));
        in.push_back(makeR());
        // numInputs has to stay between 0 and 8; 7 drops R, the last input.
        in.erase(in.begin() + numInputs, in.end());  // calls with fewer inputs
        return pak::call("axiswarp", raw(in), numOutputs);
    }

    // Swaps an input for the text "2" when its flag is set. The regular value is built either way
    // and is simply released if unused.
    static pak::ArrayPtr textOr(bool text, pak::ArrayPtr value) {
        return text ? pak::makeString("2") : std::move(value);
    }

    // Builds R from the inside out: the fields of rdata first, then R around them. The outer
    // switches win over the inner ones: with hasRdata or rdataIsStruct off, hasK and kIsCell no
    // longer have any effect.
    pak::ArrayPtr makeR() const {
        if (!rIsStruct) return pak::makeScalar(1);
        std::vector<std::pair<const char*, pak::ArrayPtr>> rdata;
        if (hasK) rdata.emplace_back("K", kIsCell ? warptest::kernel(2, {1, 0.5, 0}) : pak::makeScalar(2));
        std::vector<std::pair<const char*, pak::ArrayPtr>> r;
        if (hasRdata) r.emplace_back("rdata", rdataIsStruct ? structOf(rdata) : pak::makeScalar(1));
        if (hasPadmethod) r.emplace_back("padmethod", pak::makeString(padmethod));
        // With rdata and padmethod both absent, as in the pair noRdata and noPadmethod, R would
        // have no field at all; an unrelated one keeps it an ordinary struct that lacks just the
        // two names.
        if (r.empty()) r.emplace_back("other", pak::makeScalar(0));
        return structOf(r);
    }
};

using C = WarpCall;
// Each entry ties an error identifier to the change that provokes it. The list order is given in
// the test at the end, not by the order of these definitions.
const Check<C> sevenInputs{"Images:axiswarp:eightInputsAreRequired", [](C& c) { c.numInputs = 7; }};
const Check<C> twoOutputs{"Images:axiswarp:tooManyOutputs", [](C& c) { c.numOutputs = 2; }};
const Check<C> rNotStruct{"Images:axiswarp:inputRMustBeStruct", [](C& c) { c.rIsStruct = false; }};
const Check<C> noRdata{"Images:axiswarp:missingRdataFieldInR", [](C& c) { c.hasRdata = false; }};
const Check<C> rdataNotStruct{"Images:axiswarp:rdataMustBeAStruct", [](C& c) { c.rdataIsStruct = false; }};
const Check<C> noPadmethod{"Images:axiswarp:missingPadmethodFieldInR", [](C& c) { c.hasPadmethod = false; }};
const Check<C> noK{"Images:axiswarp:rdataMustHaveKField", [](C& c) { c.hasK = false; }};
const Check<C> sizeAText{"Images:axiswarp:badSizeA", [](C& c) { c.sizeAText = true; }};
const Check<C> axesAText{"Images:axiswarp:badAxesA", [](C& c) { c.axesAText = true; }};
const Check<C> sizeBText{"Images:axiswarp:badSizeB", [](C& c) { c.sizeBText = true; }};
const Check<C> axesBText{"Images:axiswarp:badAxesB", [](C& c) { c.axesBText = true; }};
const Check<C> unknownPad{"Images:axiswarp:badPadMethod", [](C& c) { c.padmethod = "wrap"; }};
const Check<C> kNotCell{"Images:axiswarp:inputKMustBeEmptyOrCellArray", [](C& c) { c.kIsCell = false; }};
// The sparse array keeps the 1 x 4 size, so SIZE_A still agrees and sparseness is the one thing
// wrong. aClass is ignored in this case.
const Check<C> sparseA{"Images:axiswarp:inputAMustBeFull", [](C& c) { c.aSparse = true; }};
const Check<C> sizeAMismatch{"Images:axiswarp:sizeAMismatch", [](C& c) { c.sizeACount = 5; }};
const Check<C> singleM{"Images:axiswarp:badM", [](C& c) { c.mClass = qlSINGLE_CLASS; }};
const Check<C> mRows{"Images:axiswarp:mSizeMismatch", [](C& c) { c.mRows = 3; }};
const Check<C> singleF{"Images:axiswarp:badF", [](C& c) {
                           c.fClass = qlSINGLE_CLASS;
                           // F is empty by default and gets one element here so that its class is
                           // tested on real content. The condition matters in the pair with fRows:
                           // that change is applied first and sets {2, 1}, which an unconditional
                           // {1, 1} would overwrite, leaving one fault instead of two.
                           if (c.fDims[0] == 0) c.fDims = {1, 1};
                       }};
const Check<C> fRows{"Images:axiswarp:fSizeMismatch", [](C& c) { c.fDims = {2, 1}; }};
const Check<C> charA{"Images:axiswarp:unsuppDataType", [](C& c) { c.aClass = qlCHAR_CLASS; }};

// R's own tests end where R or R.rdata is not a struct (nothing further of it can be read),
// so those two start lists of their own.
TEST(CheckOrder, Axiswarp) {
    expectEarlierCheckReported<C>({sevenInputs, twoOutputs, rNotStruct, sizeAText});
    expectEarlierCheckReported<C>({twoOutputs, rdataNotStruct, noPadmethod});
    // Seventeen checks give sixteen neighbouring pairs, and together they fix the whole sequence.
    // twoOutputs opens all but the first list, which ties the branches to the same place in the
    // order.
    expectEarlierCheckReported<C>({twoOutputs, noRdata, noPadmethod, noK, sizeAText, axesAText, sizeBText, axesBText,
                                   unknownPad, kNotCell, sparseA, sizeAMismatch, singleM, mRows, singleF, fRows,
                                   charA});
}

}  // namespace
