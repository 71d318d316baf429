// stripWeightCore: (A double, W P x Q weights, I int32 P x Q rows of A) -> A resized to Q rows.
#include "check_order.h"

namespace {

struct StripCall {
    int extraInputs = 0;
    qlClassID imageClass = qlDOUBLE_CLASS;
    pak::Dims imageDims = {4, 2};
    qlClassID weightsClass = qlDOUBLE_CLASS;
    qlClassID indicesClass = qlINT32_CLASS;
    pak::Dims indicesDims = {2, 3};
    // Row indices count from zero: with four rows 3 is the last valid one, and 4 is the first to
    // be refused.
    int32_t firstIndex = 0;

    pak::CallResult call() const {
        std::vector<pak::ArrayPtr> in;
        in.push_back(pak::makeNumeric(imageClass, imageDims));
        in.push_back(pak::makeNumeric(weightsClass, {2, 3}));
        pak::ArrayPtr indices = pak::makeNumeric(indicesClass, indicesDims);
        // The write goes through an int32_t pointer and is skipped for any other class, so
        // firstIndex counts only while indicesClass is int32. Only one element is set, as a single
        // bad index has to be enough.
        if (indicesClass == qlINT32_CLASS) static_cast<int32_t*>(qlGetData(indices.get()))[0] = firstIndex;
        in.push_back(std::move(indices));
        for (int i = 0; i < extraInputs; ++i) in.push_back(pak::makeScalar(0));
        return pak::call("stripWeightCore", raw(in));
    }
};

// One list is enough for this module: the seven checks change seven different fields, so no change
// overwrites its neighbour's.
TEST(CheckOrder, StripWeightCore) {
    expectEarlierCheckReported<StripCall>({
        {"Images:stripWeight:notThreeArgs", [](StripCall& c) { c.extraInputs = 1; }},
        {"Images:stripWeight:invalidImage", [](StripCall& c) { c.imageClass = qlSINGLE_CLASS; }},
        {"Images:stripWeight:tooManyDims",
         [](StripCall& c) {
             // Still four rows and eight elements, so only the number of dimensions is wrong.
             c.imageDims = {4, 1, 1, 2};
         }},
        {"Images:stripWeight:badWeights", [](StripCall& c) { c.weightsClass = qlSINGLE_CLASS; }},
        {"Images:stripWeight:badIndices", [](StripCall& c) { c.indicesClass = qlDOUBLE_CLASS; }},
        {"Images:stripWeight:sizeMismatch",
         [](StripCall& c) {
             // One column more than W has, with the same number of rows.
             c.indicesDims = {2, 4};
         }},
        {"Images:stripWeight:indexOutOfRange", [](StripCall& c) { c.firstIndex = 4; }},
    });
}

}  // namespace
