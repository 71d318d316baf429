#include "dilate_erode_binary.h"

#include "dilate_erode_gray_flat.h"
#include "dilate_erode_packed.h"
#include "errors.h"
#include "gray_flat_box.h"
#include "handlers.h"
#include "host_buffer.h"
#include "inputs.h"
#include "neighbor_owners.h"
#include "packed_kernels.h"
#include "packed_moves.h"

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

// A 2-D mask on a 2-D image: the same offsets applied to 32 rows at a time by the moves of the
// packed methods, whose borders are those of the binary ones (outside false for a dilation;
// for an erosion, the complement of the dilation of the complement, outside true).
template <bool Dilate>
void binaryThroughPacked(const qlArray* image, const qlArray* domain, qlArray* result) {
    const int32_t rows = qlGetM(image);
    const int32_t columns = qlGetN(image);
    const int32_t W = static_cast<int32_t>((int64_t{rows} + 31) / 32);
    const qlLogical* in = qlGetLogicals(image);
    qlLogical* out = qlGetLogicals(result);
    int32_t count = 0;
    double* list = nullptr;
    packed_offsets(domain, &count, &list);
    HostBuffer<double> offsets(list);
    const PackColumn pack = packColumnKernel();
    const UnpackColumn unpack = unpackColumnKernel();
    if constexpr (Dilate) {
        gatherMoves(
            W, columns, offsets.get(), count, [&](int64_t s, uint32_t* words) { pack(in + s * rows, rows, words); },
            [](int64_t) -> uint32_t* { return nullptr; },
            [&](int64_t c, const uint32_t* words) { unpack(words, rows, out + c * rows); });
    } else {
        for (int32_t j = 0; j < 2 * count; ++j) offsets[j] = -offsets[j];
        const uint32_t valid = rows % 32 == 0 ? 0xFFFFFFFFu : (uint32_t{1} << rows % 32) - 1;
        HostBuffer<uint32_t> complement = makeHostBuffer<uint32_t>(static_cast<size_t>(W) + 1, OUT_OF_MEMORY_ID);
        gatherMoves(
            W, columns, offsets.get(), count,
            [&](int64_t s, uint32_t* words) {
                pack(in + s * rows, rows, complement.get());
                complementWords(complement.get(), words, W, valid);
            },
            [](int64_t) -> uint32_t* { return nullptr; },
            [&](int64_t c, const uint32_t* words) {
                complementWords(words, complement.get(), W, 0xFFFFFFFFu);
                unpack(complement.get(), rows, out + c * rows);
            });
    }
}

// A scalar DOMAIN may be a connectivity, which the packed offsets do not read.
bool packable(const qlArray* image, const qlArray* domain) {
    return qlGetNumberOfDimensions(image) == 2 && qlGetNumberOfDimensions(domain) == 2 &&
           qlGetNumberOfElements(domain) > 1;
}

// A 3 x 3 box goes over the bytes in one pass, another 2-D case 32 rows at a time, a full box
// one side at a time, every other neighbourhood through its own walker.
template <bool Dilate>
void runBinary(qlArray* outputs[], const qlArray* inputs[], BinaryCore core) {
    const qlArray* image = inputs[1];
    const qlArray* domain = inputs[2];
    qlArray* result = qlCreateLogicalArray(qlGetNumberOfDimensions(image), qlGetDimensions(image));
    if (is_box3(domain)) {
        // One pass over the bytes beats packing them and unpacking the result.
        boxByPasses<qlLogical, Dilate, true>(qlGetLogicals(image), qlGetLogicals(result), domain, image);
    } else if (packable(image, domain)) {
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
