#include "dilate_erode_binary.h"

#include "box_passes.h"
#include "dilate_erode_gray_flat.h"
#include "dilate_erode_packed.h"
#include "errors.h"
#include "handlers.h"
#include "inputs.h"
#include "logical_packing.h"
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

// A 2-D mask on a 2-D image: the same offsets applied to 32 rows at a time by the packed
// methods, whose borders are those of the binary ones (outside false for a dilation, true for
// an erosion, which the rows of the last word beyond the image also count as).
template <bool Dilate>
void binaryThroughPacked(const qlArray* image, const qlArray* domain, qlArray* result) {
    const int32_t rows = qlGetM(image);
    const int32_t columns = qlGetN(image);
    const int32_t W = static_cast<int32_t>((int64_t{rows} + 31) / 32);
    const size_t numWords = static_cast<size_t>(W) * static_cast<size_t>(columns);
    HostBuffer<uint32_t> packed = makeUninitialisedHostBuffer<uint32_t>(numWords);
    HostBuffer<uint32_t> moved = makeHostBuffer<uint32_t>(numWords, OUT_OF_MEMORY_ID);
    packLogical(qlGetLogicals(image), rows, columns, packed.get());
    int32_t count = 0;
    double* list = nullptr;
    packed_offsets(domain, &count, &list);
    HostBuffer<double> offsets(list);
    if constexpr (Dilate)
        packed_dilate_core(packed.get(), moved.get(), W, columns, offsets.get(), count);
    else
        packed_erode_core(packed.get(), moved.get(), W, columns, offsets.get(), count, rows);
    unpackLogical(moved.get(), rows, columns, qlGetLogicals(result));
}

// A scalar DOMAIN may be a connectivity, which the packed offsets do not read.
bool packable(const qlArray* image, const qlArray* domain) {
    return qlGetNumberOfDimensions(image) == 2 && qlGetNumberOfDimensions(domain) == 2 &&
           qlGetNumberOfElements(domain) > 1;
}

// A 2-D case goes 32 rows at a time, a full box one side at a time, every other neighbourhood
// through its own walker.
template <bool Dilate>
void runBinary(qlArray* outputs[], const qlArray* inputs[], BinaryCore core) {
    const qlArray* image = inputs[1];
    const qlArray* domain = inputs[2];
    qlArray* result = qlCreateLogicalArray(qlGetNumberOfDimensions(image), qlGetDimensions(image));
    if (packable(image, domain)) {
        binaryThroughPacked<Dilate>(image, domain, result);
    } else if (is_split_box(domain, sizeof(qlLogical))) {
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
