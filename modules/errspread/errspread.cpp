// errspread: reduces an 8-bit gray or RGB image to the row numbers of a colour map, through an
// inverse colour map and, when Qe >= Qm, Floyd-Steinberg error diffusion.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "diffuse_errors.h"
#include "errspread_args.h"
#include "host_buffer.h"
#include "host_interface.h"
#include "invcmap.h"

namespace {

constexpr const char* OUT_OF_MEMORY_ID = "Images:errspread:outOfMemory";

ColorPlanes planesOf(const qlArray* x) {
    const int32_t* dims = qlGetDimensions(x);
    const auto* red = static_cast<const uint8_t*>(qlGetData(x));
    ColorPlanes planes{red, red, red, dims[0], dims[1]};
    if (qlGetNumberOfDimensions(x) == 3) {
        const size_t plane = static_cast<size_t>(dims[0]) * static_cast<size_t>(dims[1]);
        planes.green = red + plane;
        planes.blue = red + 2 * plane;
    }
    return planes;
}

// MAP's values in bits-bit units, rounded to nearest, in MAP's storage order.
void scaleMap(const qlArray* map, int32_t bits, int32_t* mapInt) {
    const double* values = qlGetPr(map);
    const double top = static_cast<double>((1 << bits) - 1);
    const int32_t count = 3 * qlGetM(map);
    for (int32_t t = 0; t < count; ++t) mapInt[t] = static_cast<int32_t>(top * values[t] + 0.5);
}

template <typename T>
void storeIndices(const uint16_t* indices, size_t count, qlArray* out) {
    T* data = static_cast<T*>(qlGetData(out));
    for (size_t k = 0; k < count; ++k) data[k] = static_cast<T>(indices[k]);
}

void storeIndices(const uint16_t* indices, size_t count, qlArray* out) {
    switch (qlGetClassID(out)) {
        case qlUINT8_CLASS: storeIndices<uint8_t>(indices, count, out); break;
        case qlUINT16_CLASS: storeIndices<uint16_t>(indices, count, out); break;
        default: failErrspread("unsupportedOutputClass", "Unsupported output class.");
    }
}

void reduceColors(const ErrspreadArgs& args, qlArray* out) {
    const ColorPlanes image = planesOf(args.image);
    const int32_t numColors = qlGetM(args.map);
    const int32_t bits = std::max(args.qm, args.qe);
    const size_t pixels = static_cast<size_t>(image.rows) * static_cast<size_t>(image.cols);
    const size_t cells = size_t{1} << (3 * args.qm);
    const bool diffuse = diffusesErrors(args.qm, args.qe);

    const auto indices = makeHostBuffer<uint16_t>(pixels, OUT_OF_MEMORY_ID);
    const auto inverseMap = makeHostBuffer<int32_t>(cells, OUT_OF_MEMORY_ID);
    const auto mapInt = makeHostBuffer<int32_t>(3 * static_cast<size_t>(numColors), OUT_OF_MEMORY_ID);
    const auto tables = makeHostBuffer<int32_t>(diffuse ? 8 * (size_t{1} << args.qe) : 1, OUT_OF_MEMORY_ID);
    const auto lines = makeHostBuffer<int32_t>(diffuse ? 6 * static_cast<size_t>(image.rows) : 1, OUT_OF_MEMORY_ID);
    scaleMap(args.map, bits, mapInt.get());
    {
        const auto distances = makeHostBuffer<uint32_t>(cells, OUT_OF_MEMORY_ID);
        buildInverseColormap(numColors, mapInt.get(), args.qm, bits, distances.get(), inverseMap.get());
    }
    const ColorLookup lookup{inverseMap.get(), mapInt.get(), numColors, args.qm, args.qe};
    diffuseErrors(image, lookup, DiffusionWork{tables.get(), lines.get()}, indices.get());
    storeIndices(indices.get(), pixels, out);
}

}  // namespace

void pakFunction(int /*numOutputs*/, qlArray* outputs[], int numInputs, const qlArray* inputs[]) {
    const ErrspreadArgs args = checkInputs(numInputs, inputs);
    const int32_t* dims = qlGetDimensions(args.image);
    const int32_t outDims[2] = {dims[0], dims[1]};
    const qlClassID outClass = qlGetM(args.map) <= 256 ? qlUINT8_CLASS : qlUINT16_CLASS;
    qlArray* out = qlCreateNumericArray(2, outDims, outClass, qlREAL);
    if (!qlIsEmpty(out)) reduceColors(args, out);
    outputs[0] = out;
}
