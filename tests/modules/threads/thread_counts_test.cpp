// Every parallel kernel gives the same bits at every thread count: each case is called at 1
// thread, then at 2, 3 and 8, and every output is compared byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <type_traits>

#include "module_test.h"
#include "pak.h"
#include "warp_call.h"

namespace {

using pak::ArrayPtr;

// One row of the table: a label for failure traces, the module to call and a function that builds
// its arguments. Because the arrays are built only when the case runs, the table itself holds
// none.
struct Case {
    const char* name;
    const char* module;
    std::function<std::vector<ArrayPtr>()> inputs;
};

// Fills an array from its own generator, so the same seed and size give the same data whatever ran
// before. The range must fit T, because converting an out-of-range double to an integer type is
// undefined.
template <typename T>
ArrayPtr randomArray(const pak::Dims& dims, double low, double high, uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> value(low, high);
    ArrayPtr a = pak::makeArray<T>(dims);
    T* p = static_cast<T*>(qlGetData(a.get()));
    // The cast drops the fraction for integer types, and the upper limit is normally not reached,
    // so 0 to 255 gives whole numbers from 0 to 254.
    for (int32_t i = 0; i < qlGetNumberOfElements(a.get()); ++i) p[i] = static_cast<T>(value(random));
    return a;
}

// Only qlINT16_CLASS adds the third argument; any other class gives the call with two arguments.
std::vector<ArrayPtr> blendInputs(qlClassID resultClass) {
    std::vector<ArrayPtr> images;
    // The loop counter doubles as the seed, so the three images differ.
    for (uint32_t k = 0; k < 3; ++k) images.push_back(randomArray<uint8_t>({517, 301}, 0, 255, k));
    std::vector<ArrayPtr> in;
    in.push_back(pak::makeCell(std::move(images)));
    in.push_back(pak::makeArray<double>({1, 4}, {0.25, -1.5, 0.75, 3.0}));
    if (resultClass == qlINT16_CLASS) in.push_back(pak::makeString("int16"));
    return in;
}

std::vector<ArrayPtr> stripInputs() {
    const int32_t M = 300, P = 5, Q = 170;
    std::vector<ArrayPtr> in;
    in.push_back(randomArray<double>({M, 211, 2}, -4, 4, 7));
    in.push_back(randomArray<double>({P, Q}, -1, 1, 8));
    ArrayPtr indices = pak::makeArray<int32_t>({P, Q});
    auto* idx = static_cast<int32_t*>(qlGetData(indices.get()));
    // The remainder keeps each index within the 300 rows. Since 37 and 300 share no factor, the
    // 850 entries reach all rows, and neighbouring taps lie far apart: entries 8 and 9 give 296
    // and 33. The largest product, 849 * 37 = 31413, is far from overflow.
    for (int32_t e = 0; e < P * Q; ++e) idx[e] = (e * 37) % M;
    in.push_back(std::move(indices));
    return in;
}

ArrayPtr ones(int32_t rows, int32_t columns) {
    return pak::makeArray<double>({rows, columns}, std::vector<double>(static_cast<size_t>(rows) * columns, 1.0));
}

// A 5 x 5 mask that is no box and no line, so the general walk runs.
ArrayPtr diamond() {
    std::vector<double> v(25);
    // Element i is row i % 5, column i / 5, and is set when its row and column distances from the
    // centre (2, 2) add up to at most 2. Element 2 gives 0 + 2 and is set, while element 0 gives 2
    // + 2 and is not. Thirteen elements are set.
    for (int32_t i = 0; i < 25; ++i) v[i] = std::abs(i % 5 - 2) + std::abs(i / 5 - 2) <= 2 ? 1.0 : 0.0;
    return pak::makeArray<double>({5, 5}, v);
}

// Builds the four arguments in call order: method, image, mask, heights. The mask is taken over by
// the returned list.
template <typename T>
std::vector<ArrayPtr> morphologyInputs(const char* method, ArrayPtr mask, bool heights = false) {
    std::vector<ArrayPtr> in;
    in.push_back(pak::makeString(method));
    in.push_back(randomArray<T>({613, 407}, 0, 250, 3));
    // The size must be read before the move on the next line, which leaves mask empty.
    const pak::Dims size = pak::dimsOf(mask.get());
    in.push_back(std::move(mask));
    // Flat methods still get a fourth argument of the mask's size, so the argument count is the
    // same for all methods.
    in.push_back(heights ? randomArray<double>(size, -3, 3, 4) : pak::makeArray<double>(size));
    return in;
}

// Reuses the grey-value inputs and swaps the image, element 1 after the method name, for a logical
// one of the same size.
std::vector<ArrayPtr> binaryInputs(const char* method, ArrayPtr mask) {
    std::vector<ArrayPtr> in = morphologyInputs<uint8_t>(method, std::move(mask));
    ArrayPtr logical = pak::makeLogical(pak::dimsOf(in[1].get()));
    const auto* values = static_cast<const uint8_t*>(qlGetData(in[1].get()));
    // The random values are 0 to 249, so a threshold of 200 sets about a fifth of the pixels.
    for (int32_t i = 0; i < qlGetNumberOfElements(logical.get()); ++i)
        qlGetLogicals(logical.get())[i] = values[i] > 200;
    // This assignment releases the uint8 image that values points into, so it has to come after
    // the loop.
    in[1] = std::move(logical);
    return in;
}

// An RGB image of 8-bit values and a colour map, reduced without diffusion (Qe < Qm).
std::vector<ArrayPtr> lookupInputs() {
    std::vector<ArrayPtr> in;
    in.push_back(randomArray<uint8_t>({421, 389, 3}, 0, 255, 9));
    in.push_back(randomArray<double>({37, 3}, 0, 1, 10));
    // The scalars 5 and 4 are what meets the condition above; changing either may move the case to
    // another route.
    in.push_back(pak::makeScalar(5));
    in.push_back(pak::makeScalar(4));
    return in;
}

// A picture of three planes resampled at random points: inside, near and beyond the edges (so
// some blocks take the general route), and NaN.
std::vector<ArrayPtr> warpInputs(qlClassID classId, ArrayPtr K, const char* pad) {
    using namespace warptest;
    const int32_t rows = 211, cols = 173, outRows = 307, outCols = 251;
    std::mt19937 random(12);
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<double> m;
    // The coordinates of the first axis are appended in full before those of the second, which
    // matches the column-major outRows x outCols x 2 array made from m below.
    for (int32_t axis = 0; axis < 2; ++axis) {
        const double n = axis == 0 ? rows : cols;
        for (int32_t q = 0; q < outRows * outCols; ++q) {
            const double u = unit(random);
            // About 1% of the coordinates are NaN, about 4% lie between -3n and 0, and the rest
            // between -1 and n + 1, just past both edges. For the 211 rows that last range is -1
            // to 212. Each coordinate is drawn separately, so a point can be inside on one axis
            // and outside on the other.
            m.push_back(u < 0.01 ? std::nan("") : u < 0.05 ? -3 * n * unit(random) : -1 + (n + 2) * unit(random));
        }
    }
    std::vector<ArrayPtr> in;
    // Any class other than uint8 gives a double image here.
    in.push_back(classId == qlUINT8_CLASS ? randomArray<uint8_t>({rows, cols, 3}, 0, 255, 13)
                                          : randomArray<double>({rows, cols, 3}, -50, 50, 13));
    in.push_back(pak::makeArray<double>({outRows, outCols, 2}, m));
    in.push_back(row({1, 2}));
    in.push_back(row({1, 2}));
    in.push_back(row({double(rows), double(cols), 3}));
    in.push_back(row({double(outRows), double(outCols), 3}));
    // Three values to go with the three planes; 100.5 has no exact uint8 form.
    in.push_back(pak::makeArray<double>({3, 1}, {7, 100.5, 250}));
    in.push_back(resampler(std::move(K), pad));
    return in;
}

// Samples the piecewise cubic with a = -0.5 at 1001 points from 0 to 2. It is 1 at x = 0 and 0 at
// x = 1 and x = 2, and both pieces agree at x = 1; for example k = 250 gives x = 0.5 and 0.1875 -
// 0.625 + 1 = 0.5625.
ArrayPtr cubicKernel() {
    std::vector<double> samples;
    for (int k = 0; k <= 1000; ++k) {
        const double x = 2.0 * k / 1000, a = -0.5;
        samples.push_back(x <= 1 ? (a + 2) * x * x * x - (a + 3) * x * x + 1
                                 : a * x * x * x - 5 * a * x * x + 8 * a * x - 4 * a);
    }
    return warptest::kernel(2, samples);
}

// Reconstruction inputs large enough for the banded method, whose bands are runs of columns.
// Corridors in the mask cross the bands many times: rows joined at alternate ends, and a square
// spiral; the marker is zero but for a seed at the corridor's start. A random mask has random
// seeds.
enum class MaskShape { ROWS_SERPENTINE, SPIRAL, RANDOM };

// The corridor functions compute walls and gaps from these sizes, so corridor masks must keep
// them; only random masks may pass other dimensions.
constexpr int32_t RECON_ROWS = 613, RECON_COLS = 463;

bool inSpiral(int32_t r, int32_t c) {
    // Walls on the odd rings, each with one gap on alternate sides, so the way inwards goes
    // half round every ring.
    const int32_t ring = std::min({r, c, RECON_ROWS - 1 - r, RECON_COLS - 1 - c});
    // Even rings, counted from the border inwards, are the open corridors.
    if (ring % 2 == 0) return true;
    // The gap lies in the middle row, 306: at column 1 for ring 1 and at column 459 for ring 3.
    return r == RECON_ROWS / 2 && c == (ring % 4 == 1 ? ring : RECON_COLS - 1 - ring);
}

// Meant for the two corridor shapes only, since anything but SPIRAL is handled as the serpentine.
bool inCorridor(MaskShape shape, int32_t r, int32_t c) {
    if (shape == MaskShape::SPIRAL) return inSpiral(r, c);
    if (r % 2 == 0) return true;
    // Odd rows are walls with one opening: row 1 in the last column, row 3 in the first. The way
    // from row 0 to row 4 therefore crosses the full width each time, and with it all the column
    // bands.
    return (r % 4 == 1) ? c == RECON_COLS - 1 : c == 0;
}

template <typename T>
ArrayPtr arrayOf(const pak::Dims& dims, const std::vector<double>& values) {
    // Logical arrays go through uint8_t because std::vector<bool> packs its bits and has no plain
    // element storage. The compile-time branch also keeps makeArray from being instantiated for
    // bool.
    if constexpr (std::is_same_v<T, bool>) {
        std::vector<uint8_t> bits(values.begin(), values.end());
        return pak::makeLogical(dims, bits);
    } else {
        return pak::makeArray<T>(dims, std::vector<T>(values.begin(), values.end()));
    }
}

// Values stay within 0 ... 100, or 0 and 1 for logical arrays. Corridors are 2-D; a random
// mask takes any size.
template <typename T>
std::vector<ArrayPtr> reconstructionInputs(MaskShape shape, ArrayPtr connectivity = nullptr,
                                           const pak::Dims& dims = {RECON_ROWS, RECON_COLS}) {
    std::mt19937 random(21);
    std::uniform_real_distribution<double> unit(0, 1);
    // The seed value for corridors. It is above the other mask levels, which stop at 99, so the
    // mask rather than the seed limits what spreads down a corridor.
    const double top = std::is_same_v<T, bool> ? 1 : 100;
    size_t count = 1;
    for (auto size : dims) count *= static_cast<size_t>(size);
    std::vector<double> mask(count), marker(mask.size(), 0.0);
    for (size_t p = 0; p < count; ++p) {
        // Whole numbers from 1 to 99, so open pixels are never zero. The logical case draws no
        // number here, so its random sequence differs from that of the other types.
        const double level = std::is_same_v<T, bool> ? 1 : std::floor(1 + 99 * unit(random));
        if (shape == MaskShape::RANDOM) {
            mask[p] = unit(random) < 0.3 ? 0 : level;
            // About 1 pixel in 2000 is a seed, roughly 142 for the default size. Copying the mask
            // value keeps the marker from exceeding the mask.
            if (unit(random) < 0.0005) marker[p] = mask[p];
        } else {
            // Splits the column-major position into row and column: with 613 rows, p = 614 is row
            // 1, column 1.
            const auto r = static_cast<int32_t>(p % RECON_ROWS), c = static_cast<int32_t>(p / RECON_ROWS);
            mask[p] = inCorridor(shape, r, c) ? level : 0;
        }
    }
    if (shape != MaskShape::RANDOM) marker[0] = top;
    // The mask is raised along with the marker, so the seed does not stand above its own mask.
    if (shape != MaskShape::RANDOM) mask[0] = top;
    std::vector<ArrayPtr> in;
    in.push_back(arrayOf<T>(dims, marker));
    in.push_back(arrayOf<T>(dims, mask));
    // Without a connectivity the module is called with two arguments and uses its own default.
    if (connectivity) in.push_back(std::move(connectivity));
    return in;
}

// A connectivity that is not its own mirror image: the banded method must not take it.
ArrayPtr lopsidedConnectivity() { return pak::makeArray<double>({3, 3}, {1, 1, 0, 1, 1, 0, 0, 1, 0}); }

// To cover another kernel, add a row here; the test below runs them all. The geofillpak rows vary
// the class, mask shape and connectivity, and the dilerode rows vary the mask, because these
// choices can lead to different code paths.
const Case CASES[] = {
    {"geofillpak uint8 serpentine", "geofillpak",
     [] { return reconstructionInputs<uint8_t>(MaskShape::ROWS_SERPENTINE); }},
    {"geofillpak double spiral", "geofillpak", [] { return reconstructionInputs<double>(MaskShape::SPIRAL); }},
    {"geofillpak logical spiral 4", "geofillpak",
     [] { return reconstructionInputs<bool>(MaskShape::SPIRAL, pak::makeScalar(4)); }},
    {"geofillpak int16 serpentine 4", "geofillpak",
     [] { return reconstructionInputs<int16_t>(MaskShape::ROWS_SERPENTINE, pak::makeScalar(4)); }},
    {"geofillpak double random", "geofillpak", [] { return reconstructionInputs<double>(MaskShape::RANDOM); }},
    {"geofillpak single random", "geofillpak", [] { return reconstructionInputs<float>(MaskShape::RANDOM); }},
    {"geofillpak int8 random", "geofillpak", [] { return reconstructionInputs<int8_t>(MaskShape::RANDOM); }},
    {"geofillpak uint8 random", "geofillpak", [] { return reconstructionInputs<uint8_t>(MaskShape::RANDOM); }},
    {"geofillpak int16 random", "geofillpak", [] { return reconstructionInputs<int16_t>(MaskShape::RANDOM); }},
    {"geofillpak uint16 random", "geofillpak", [] { return reconstructionInputs<uint16_t>(MaskShape::RANDOM); }},
    {"geofillpak int32 random", "geofillpak", [] { return reconstructionInputs<int32_t>(MaskShape::RANDOM); }},
    {"geofillpak uint32 random", "geofillpak", [] { return reconstructionInputs<uint32_t>(MaskShape::RANDOM); }},
    {"geofillpak logical random", "geofillpak", [] { return reconstructionInputs<bool>(MaskShape::RANDOM); }},
    {"geofillpak uint16 random 3-D", "geofillpak",
     [] {
         // 70 * 65 * 64 is 291200 elements, slightly more than the 283819 of the default 2-D size,
         // so the volume is just as large a job.
         return reconstructionInputs<uint16_t>(MaskShape::RANDOM, nullptr, {70, 65, 64});
     }},
    {"geofillpak single random 3-D 6", "geofillpak",
     [] {
         return reconstructionInputs<float>(MaskShape::RANDOM, pak::makeScalar(6), {70, 65, 64});
     }},
    {"geofillpak lopsided connectivity", "geofillpak",
     [] { return reconstructionInputs<uint8_t>(MaskShape::RANDOM, lopsidedConnectivity()); }},
    {"axiswarp uint8 bilinear symmetric", "axiswarp",
     [] {
         // Two samples, 1 at distance 0 and 0 at distance 1, describe the straight ramp of linear
         // interpolation.
         return warpInputs(qlUINT8_CLASS, warptest::kernel(1, {1, 0}), "symmetric");
     }},
    {"axiswarp double cubic fill", "axiswarp", [] { return warpInputs(qlDOUBLE_CLASS, cubicKernel(), "fill"); }},
    {"axiswarp uint8 nearest circular", "axiswarp",
     [] { return warpInputs(qlUINT8_CLASS, warptest::emptyDouble(), "circular"); }},
    {"errspread lookup", "errspread", lookupInputs},
    {"dilerode uint8 3 x 3 box", "dilerode", [] { return morphologyInputs<uint8_t>("dilate_gray_flat", ones(3, 3)); }},
    {"dilerode uint8 5 x 5 box", "dilerode", [] { return morphologyInputs<uint8_t>("erode_gray_flat", ones(5, 5)); }},
    {"dilerode double 3 x 3 box", "dilerode", [] { return morphologyInputs<double>("dilate_gray_flat", ones(3, 3)); }},
    {"dilerode uint16 15 x 15 box", "dilerode",
     [] { return morphologyInputs<uint16_t>("dilate_gray_flat", ones(15, 15)); }},
    {"dilerode line down", "dilerode", [] { return morphologyInputs<int16_t>("erode_gray_flat", ones(9, 1)); }},
    {"dilerode line across", "dilerode", [] { return morphologyInputs<float>("dilate_gray_flat", ones(1, 8)); }},
    {"dilerode diamond", "dilerode", [] { return morphologyInputs<uint8_t>("dilate_gray_flat", diamond()); }},
    {"dilerode nonflat", "dilerode", [] { return morphologyInputs<double>("dilate_gray_nonflat", diamond(), true); }},
    {"dilerode nonflat erosion", "dilerode",
     [] { return morphologyInputs<uint8_t>("erode_gray_nonflat", ones(3, 5), true); }},
    {"dilerode binary diamond", "dilerode", [] { return binaryInputs("dilate_binary", diamond()); }},
    {"dilerode binary box", "dilerode", [] { return binaryInputs("erode_binary", ones(3, 3)); }},
    {"blendsumc uint8 fixed point", "blendsumc", [] { return blendInputs(qlUINT8_CLASS); }},
    {"blendsumc to int16", "blendsumc", [] { return blendInputs(qlINT16_CLASS); }},
    {"stripWeightCore", "stripWeightCore", stripInputs},
};

// Runs one case at a given thread count. The count is set outside the call's arguments, so it is
// put back to 0 before returning and does not carry over to later calls.
pak::CallResult callWith(int32_t threads, const Case& c, const std::vector<ArrayPtr>& inputs) {
    std::vector<const qlArray*> views;
    // The views only borrow the arrays, which stay owned by inputs and can be used again for the
    // next thread count.
    for (const ArrayPtr& a : inputs) views.push_back(a.get());
    pak::setThreadCount(threads);
    pak::CallResult r = pak::call(c.module, views);
    pak::setThreadCount(0);
    return r;
}

::testing::AssertionResult sameArrays(const qlArray* a, const qlArray* b) {
    // Class and size must agree first, because the byte count below is taken from a alone and
    // would otherwise not fit b.
    if (qlGetClassID(a) != qlGetClassID(b) || pak::dimsOf(a) != pak::dimsOf(b))
        return ::testing::AssertionFailure() << "class or size differs";
    const size_t bytes = static_cast<size_t>(qlGetNumberOfElements(a)) * qlGetElementSize(a);
    // Comparing bytes is stricter than comparing values: 0.0 and -0.0 differ, while NaNs match if
    // their bits do. That suits outputs that may contain NaN.
    if (std::memcmp(qlGetData(a), qlGetData(b), bytes) != 0) return ::testing::AssertionFailure() << "values differ";
    // Either both arrays have an imaginary part or neither does. The second half is reached only
    // when they agree on this, so a non-null pointer in a means one in b as well.
    if ((qlGetImagData(a) == nullptr) != (qlGetImagData(b) == nullptr) ||
        (qlGetImagData(a) != nullptr && std::memcmp(qlGetImagData(a), qlGetImagData(b), bytes) != 0))
        return ::testing::AssertionFailure() << "imaginary parts differ";
    return ::testing::AssertionSuccess();
}

TEST(ThreadCounts, EveryKernelGivesTheOneThreadBitsAtEveryCount) {
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.name);
        // Built once per case, so all four calls read the very same arrays and a difference can
        // only arise in the kernel.
        const std::vector<ArrayPtr> inputs = c.inputs();
        const pak::CallResult one = callWith(1, c, inputs);
        // A failed ASSERT leaves the whole test, so the cases after it are not run, whereas the
        // EXPECT further down lets the remaining outputs and cases continue.
        ASSERT_TRUE(succeeded(one));
        for (int32_t threads : {2, 3, 8}) {
            const pak::CallResult many = callWith(threads, c, inputs);
            ASSERT_TRUE(succeeded(many)) << threads << " threads";
            // The counts are checked before the loop, which indexes both lists by the outputs of
            // the one-thread call.
            ASSERT_EQ(many.outputs.size(), one.outputs.size());
            for (size_t k = 0; k < one.outputs.size(); ++k)
                EXPECT_TRUE(sameArrays(one.output(k), many.output(k))) << threads << " threads, output " << k;
        }
    }
}

}  // namespace
