#include "dilate_erode_binary.h"

#include "errors.h"
#include "handlers.h"
#include "work_memory.h"

void binary_dilate_core(const qlLogical* in, qlLogical* out, int32_t numElements, NeighborWalker* walker) {
    for (int32_t p = 0; p < numElements; ++p) {
        if (in[p] == 0) continue;
        walkerMoveTo(walker, p);
        int32_t q;
        while (walkerNextNeighbor(walker, &q)) out[q] = 1;
    }
}

void binary_erode_core(const qlLogical* in, qlLogical* out, int32_t numElements, NeighborWalker* walker) {
    for (int32_t p = 0; p < numElements; ++p) {
        out[p] = 1;
        walkerMoveTo(walker, p);
        int32_t q;
        while (walkerNextNeighbor(walker, &q)) {
            if (in[q] == 0) {
                out[p] = 0;
                break;
            }
        }
    }
}

namespace {

using BinaryCore = void (*)(const qlLogical*, qlLogical*, int32_t, NeighborWalker*);

void runBinary(qlArray* outputs[], const qlArray* inputs[], BinaryCore core) {
    const qlArray* image = inputs[1];
    WalkerPtr walker = walkerForImage(inputs[2], image, false);
    qlArray* result = qlCreateLogicalArray(qlGetNumberOfDimensions(image), qlGetDimensions(image));
    core(qlGetLogicals(image), qlGetLogicals(result), qlGetNumberOfElements(image), walker.get());
    outputs[0] = result;
}

}  // namespace

void dilate_binary(int, qlArray* outputs[], int, const qlArray* inputs[]) {
    if (!qlIsLogical(inputs[1]))
        raiseError("Images:dilerode:inputImageMustBeLogicalForDilateMethod",
                   "Input image must be logical for dilate_binary method.");
    runBinary(outputs, inputs, binary_dilate_core);
}

void erode_binary(int, qlArray* outputs[], int, const qlArray* inputs[]) {
    if (!qlIsLogical(inputs[1]))
        raiseError("Images:dilerode:inputImageMustBeLogicalForErodeMethod",
                   "Input image must be logical for erode_binary method.");
    runBinary(outputs, inputs, binary_erode_core);
}
