#include "dilate_erode_binary.h"

#include "box_passes.h"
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

// A full box goes one side at a time; every other neighbourhood through its own walker.
template <bool Dilate>
void runBinary(qlArray* outputs[], const qlArray* inputs[], BinaryCore core) {
    const qlArray* image = inputs[1];
    const qlArray* domain = inputs[2];
    qlArray* result = qlCreateLogicalArray(qlGetNumberOfDimensions(image), qlGetDimensions(image));
    if (is_split_box(domain, sizeof(qlLogical))) {
        boxByPasses<qlLogical, Dilate, true>(qlGetLogicals(image), qlGetLogicals(result), domain, image);
    } else {
        WalkerPtr walker = walkerForImage(domain, image, Dilate);
        core(qlGetLogicals(image), qlGetLogicals(result), qlGetNumberOfElements(image), walker.get());
    }
    outputs[0] = result;
}

}  // namespace

void dilate_binary(int, qlArray* outputs[], int, const qlArray* inputs[]) {
    check_logical_image(inputs[1], true);
    runBinary<true>(outputs, inputs, binary_dilate_core);
}

void erode_binary(int, qlArray* outputs[], int, const qlArray* inputs[]) {
    check_logical_image(inputs[1], false);
    runBinary<false>(outputs, inputs, binary_erode_core);
}
