// blendsumc: result = SCALARS(1) * A1 + ... + SCALARS(n) * An [+ SCALARS(n + 1)], converted to
// the requested numeric class.
#include "blend_checks.h"
#include "host_buffer.h"
#include "linear_combination.h"

// Runs every argument check first, because the rest reads IMAGES as a nonempty cell of real, full
// arrays alike in class and size. The arrays' data pointers then go into a table, and combine
// fills a new result shaped like the first array.
extern "C" void pakFunction(int numOutputs, qlArray* outputs[], int numInputs, const qlArray* inputs[]) {
    using namespace blendsumc;
    const qlClassID resultClass = checkInputs(numOutputs, outputs, numInputs, inputs);
    const qlArray* images = inputs[0];
    const qlArray* scalars = inputs[1];
    const int32_t imageCount = qlGetNumberOfElements(images);

    const auto table = makeHostBuffer<const void*>(static_cast<size_t>(imageCount), OUT_OF_MEMORY_ID);
    // The pointers carry no element type, so combine relies on inputClass to read them.
    for (int32_t i = 0; i < imageCount; ++i) table[i] = qlGetData(imageAt(images, i));

    const qlArray* first = imageAt(images, 0);
    qlArray* result = qlCreateNumericArray(qlGetNumberOfDimensions(first), qlGetDimensions(first), resultClass, qlREAL);
    outputs[0] = result;

    // One instance per call, so calls from several threads never share one.
    LinearCombination linearCombination;
    linearCombination.inputClass = qlGetClassID(first);
    linearCombination.outputClass = resultClass;
    linearCombination.elementCount = qlGetNumberOfElements(first);
    linearCombination.imageCount = imageCount;
    // Either imageCount or one more, as checkInputs ensures; with 2 images and 3 scalars, combine
    // takes scalars[2] as the offset.
    linearCombination.scalarCount = qlGetNumberOfElements(scalars);
    linearCombination.combine(static_cast<const double*>(qlGetData(scalars)), table.get(), qlGetData(result));
}
