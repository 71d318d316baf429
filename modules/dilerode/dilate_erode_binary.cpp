#include "dilate_erode_binary.h"

#include "dilate_erode_gray_flat.h"
#include "errors.h"
#include "handlers.h"
#include "inputs.h"
#include "work_memory.h"

// A true pixel p sets every in-image p + o: so out(x) is true when some in-image x - o is
// true, the gathering form of the scatter, which the reflected walker yields.
void binary_dilate_core(const qlLogical* in, qlLogical* out, int32_t, NeighborWalker* reflected) {
    flatByLines<qlLogical, true, true>(in, out, reflected);
}

// The smallest byte of the in-image neighbours is 0 exactly when one of them is false; with
// none the erosion identity (all ones) leaves the pixel true.
void binary_erode_core(const qlLogical* in, qlLogical* out, int32_t, NeighborWalker* walker) {
    flatByLines<qlLogical, false, true>(in, out, walker);
}

namespace {

using BinaryCore = void (*)(const qlLogical*, qlLogical*, int32_t, NeighborWalker*);

void runBinary(qlArray* outputs[], const qlArray* inputs[], BinaryCore core, bool reflect) {
    const qlArray* image = inputs[1];
    WalkerPtr walker = walkerForImage(inputs[2], image, reflect);
    qlArray* result = qlCreateLogicalArray(qlGetNumberOfDimensions(image), qlGetDimensions(image));
    core(qlGetLogicals(image), qlGetLogicals(result), qlGetNumberOfElements(image), walker.get());
    outputs[0] = result;
}

}  // namespace

void dilate_binary(int, qlArray* outputs[], int, const qlArray* inputs[]) {
    check_logical_image(inputs[1], true);
    runBinary(outputs, inputs, binary_dilate_core, true);
}

void erode_binary(int, qlArray* outputs[], int, const qlArray* inputs[]) {
    check_logical_image(inputs[1], false);
    runBinary(outputs, inputs, binary_erode_core, false);
}
