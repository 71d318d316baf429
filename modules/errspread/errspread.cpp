// errspread: reduces an 8-bit gray or RGB image to the row numbers of a colour map, through an
// inverse colour map and, when Qe >= Qm, Floyd-Steinberg error diffusion.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "diffuse_errors.h"
#include "element_type.h"
#include "errspread_args.h"
#include "host_buffer.h"
#include "host_interface.h"
#include "invcmap.h"
#include "module_error.h"
#include "nearest_color_blocks.h"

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

// The same values with each colour's three channels side by side, so the diffusion reads one
// colour from one place.
void interleaveColors(const int32_t* mapInt, int32_t numColors, int32_t* colorValues) {
    for (int32_t c = 0; c < numColors; ++c)
        for (int32_t ch = 0; ch < 3; ++ch) colorValues[3 * c + ch] = mapInt[c + ch * numColors];
}

// Maps of up to 2^18 cells are built whole by the incremental scan, in a few milliseconds.
// Finer ones (2^21 to 2^30 cells) would cost time and memory of their size whatever the image,
// so their entries are found for the cells the image reaches, with the same results.
constexpr int32_t WHOLE_MAP_MAX_QM = 6;

// The whole map is narrowed to the result's own type, so it takes a quarter or half of the
// cache it would as 32-bit numbers.
template <typename Index>
void reduceThroughWholeMap(const ColorPlanes& image, const ErrspreadArgs& args, const int32_t* mapInt,
                           const int32_t* colorValues, const DiffusionWork& work, Index* out) {
    const size_t cells = size_t{1} << (3 * args.qm);
    const auto narrowMap = makeHostBuffer<Index>(cells, OUT_OF_MEMORY_ID);
    {
        const auto inverseMap = makeHostBuffer<int32_t>(cells, OUT_OF_MEMORY_ID);
        const auto distances = makeHostBuffer<uint32_t>(cells, OUT_OF_MEMORY_ID);
        buildInverseColormap(qlGetM(args.map), mapInt, args.qm, std::max(args.qm, args.qe), distances.get(),
                             inverseMap.get());
        std::transform(inverseMap.get(), inverseMap.get() + cells, narrowMap.get(),
                       [](int32_t c) { return static_cast<Index>(c); });
    }
    WholeColormap<Index> whole{narrowMap.get(), args.qm};
    diffuseErrors(image, ColorLookup<Index, WholeColormap<Index>>{&whole, colorValues, args.qm, args.qe}, work, out);
}

template <typename Index>
void reduceThroughBlocks(const ColorPlanes& image, const ErrspreadArgs& args, const int32_t* mapInt,
                         const int32_t* colorValues, const DiffusionWork& work, Index* out) {
    NearestColorBlocks blocks(mapInt, qlGetM(args.map), args.qm, std::max(args.qm, args.qe));
    diffuseErrors(image, ColorLookup<Index, NearestColorBlocks>{&blocks, colorValues, args.qm, args.qe}, work, out);
}

// The result holds the index buffer's entries directly (for uint8 their low byte), so the
// per-pixel loops write it without a buffer in between.
template <typename Index>
void reduceInto(const ErrspreadArgs& args, Index* out) {
    const ColorPlanes image = planesOf(args.image);
    const int32_t numColors = qlGetM(args.map);
    const bool diffuse = diffusesErrors(args.qm, args.qe);
    const auto mapInt = makeHostBuffer<int32_t>(3 * static_cast<size_t>(numColors), OUT_OF_MEMORY_ID);
    const auto tables = makeHostBuffer<int32_t>(diffuse ? 8 * (size_t{1} << args.qe) : 1, OUT_OF_MEMORY_ID);
    const auto lines = makeHostBuffer<int32_t>(diffuse ? lineBufferEntries(image.rows) : 1, OUT_OF_MEMORY_ID);
    scaleMap(args.map, std::max(args.qm, args.qe), mapInt.get());
    const auto colorValues = makeHostBuffer<int32_t>(3 * static_cast<size_t>(numColors), OUT_OF_MEMORY_ID);
    interleaveColors(mapInt.get(), numColors, colorValues.get());
    const DiffusionWork work{tables.get(), lines.get()};
    if (args.qm <= WHOLE_MAP_MAX_QM) reduceThroughWholeMap(image, args, mapInt.get(), colorValues.get(), work, out);
    else reduceThroughBlocks(image, args, mapInt.get(), colorValues.get(), work, out);
}

}  // namespace

void pakFunction(int /*numOutputs*/, qlArray* outputs[], int numInputs, const qlArray* inputs[]) {
    const ErrspreadArgs args = checkInputs(numInputs, inputs);
    const int32_t* dims = qlGetDimensions(args.image);
    const int32_t outDims[2] = {dims[0], dims[1]};
    const qlClassID outClass = qlGetM(args.map) <= 256 ? qlUINT8_CLASS : qlUINT16_CLASS;
    qlArray* out = qlCreateNumericArray(2, outDims, outClass, qlREAL);
    if (!qlIsEmpty(out)) {
        const auto reduce = [&]<typename Index>() { reduceInto(args, static_cast<Index*>(qlGetData(out))); };
        withElementType<uint8_t, uint16_t>(outClass, reduce, [] {
            raiseError("Images:errspread:unsupportedOutputClass", "Unsupported output class.");
        });
    }
    outputs[0] = out;
}
