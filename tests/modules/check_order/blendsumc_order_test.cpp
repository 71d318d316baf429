// blendsumc: (IMAGES cell, SCALARS[, OUTPUT_CLASS]) -> the weighted sum.
#include "check_order.h"

namespace {

// By default two real double images of 2 x 2 with one scalar each and a result class of "double".
// Only the second image is ever altered; the first stays as the one it is compared with.
struct BlendCall {
    int extraInputs = 0;
    bool imagesInCell = true;
    qlClassID secondClass = qlDOUBLE_CLASS;
    pak::Dims secondDims = {2, 2};
    bool secondComplex = false;
    // Has to equal the number of images, two, for the length test to pass.
    int32_t scalarCount = 2;
    qlClassID scalarsClass = qlDOUBLE_CLASS;
    const char* outputClass = "double";

    pak::CallResult call() const {
        std::vector<pak::ArrayPtr> in;
        if (imagesInCell) {
            std::vector<pak::ArrayPtr> images;
            images.push_back(pak::makeNumeric(qlDOUBLE_CLASS, {2, 2}));
            images.push_back(pak::makeNumeric(secondClass, secondDims, secondComplex));
            in.push_back(pak::makeCell(std::move(images)));
        } else {
            // The numeric array that stands in for the cell has two elements, matching the two
            // scalars. The length test comes before the cell test, so with another count notCell
            // alone would report mismatchedLength.
            in.push_back(pak::makeNumeric(qlDOUBLE_CLASS, {1, 2}));
        }
        in.push_back(pak::makeNumeric(scalarsClass, {1, scalarCount}));
        in.push_back(pak::makeString(outputClass));
        // Extra inputs go after the three regular ones, so those keep their positions; one extra
        // makes four.
        for (int i = 0; i < extraInputs; ++i) in.push_back(pak::makeScalar(0));
        return pak::call("blendsumc", raw(in));
    }
};

using C = BlendCall;
const Check<C> tooMany{"Images:blendsumc:tooManyInputs", [](C& c) { c.extraInputs = 1; }};
const Check<C> length{"Images:blendsumc:mismatchedLength", [](C& c) { c.scalarCount = 5; }};
const Check<C> notCell{"Images:blendsumc:imagesMustBeNonemptyCell", [](C& c) { c.imagesInCell = false; }};
// Some identifiers here begin with blendsum and others with blendsumc. The difference is part of
// what is expected, so do not level them.
const Check<C> classes{"Images:blendsum:mismatchedArrayClass", [](C& c) { c.secondClass = qlUINT8_CLASS; }};
const Check<C> sizes{"Images:blendsum:mismatchedArraySize", [](C& c) { c.secondDims = {3, 3}; }};
const Check<C> complexImage{"Images:blendsum:invalidArray", [](C& c) { c.secondComplex = true; }};
const Check<C> outputClass{"Images:blendsum:invalidOutputClass", [](C& c) { c.outputClass = "int64"; }};
const Check<C> singleScalars{"Images:blendsumc:scalarsMustBeDouble", [](C& c) { c.scalarsClass = qlSINGLE_CLASS; }};

// What IMAGES holds cannot be wrong while IMAGES is no cell, so the cell test ends a list.
TEST(CheckOrder, Blendsumc) {
    // length stands in both lists, which places the image tests after it; the order between the
    // cell test and the image tests is not fixed by either list.
    expectEarlierCheckReported<C>({tooMany, length, notCell});
    expectEarlierCheckReported<C>({length, classes, sizes, complexImage, outputClass, singleScalars});
}

}  // namespace
