/*
 * Builds the starting calls for each module's fuzzer by chaining CallWriter methods and collecting
 * the bytes. moduleSeeds picks the builder by module name, and ramp and bits supply the array
 * contents. CallWriter checks neither the argument count nor the number of values, so each chain
 * must supply exactly the arguments its constructor announces and one value per element of each
 * shape.
 */
#include "module_seeds.h"

#include "module_arguments.h"

namespace fuzz {
namespace {

using Seeds = std::vector<std::vector<std::uint8_t>>;

// Step comes before start: ramp(90, 37, 11) begins 11, 48, 85. The values are plain doubles here.
// The writer later fits them to the array's type by saturating, not wrapping, so in a uint8 array
// that ramp reaches 233 at its seventh element and is 255 from there on.
std::vector<double> ramp(int count, double step = 1, double start = 0) {
    std::vector<double> v(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) v[static_cast<std::size_t>(i)] = start + step * i;
    return v;
}

// Element 0 is the lowest bit, and the pattern starts again after 32 elements. bits(9, 0x1ba)
// gives 0, 1, 0, 1, 1, 1, 0, 1, 1.
std::vector<double> bits(int count, unsigned pattern) {
    std::vector<double> v(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) v[static_cast<std::size_t>(i)] = (pattern >> (i % 32)) & 1;
    return v;
}

// Makes two calls per method, 16 in all: one with five arguments on a 6 x 8 image, and one with
// four arguments on a 5 x 4 x 3 image. The image kind is tied to the method name in the table, and
// Uint32 there is what marks a method as packed.
Seeds dilerode() {
    struct Method {
        const char* name;
        Kind image;
    };
    const Method methods[] = {
        {"dilate_binary", Kind::Logical},       {"erode_binary", Kind::Logical},
        {"dilate_binary_packed", Kind::Uint32}, {"erode_binary_packed", Kind::Uint32},
        {"dilate_gray_flat", Kind::Uint8},      {"erode_gray_flat", Kind::Double},
        {"dilate_gray_nonflat", Kind::Int16},   {"erode_gray_nonflat", Kind::Single},
    };
    Seeds seeds;
    for (const Method& m : methods) {
        const bool packed = m.image == Kind::Uint32;
        const std::vector<double> image = packed ? ramp(48, 97531, 1) : bits(48, 0x5a3c96e1u);
        seeds.push_back(CallWriter(1, 5)
                            .text(m.name)
                            .numeric(m.image, {6, 8}, image)
                            .numeric(Kind::Double, {3, 3}, bits(9, 0x1ba))
                            .numeric(Kind::Double, {3, 3}, ramp(9, 0.5))
                            .scalar(packed ? 180 : 6)
                            .bytes());
        seeds.push_back(
            CallWriter(1, 4).text(m.name).numeric(m.image, {5, 4, 3}, bits(60, 0x2d)).scalar(8).scalar(0).bytes());
    }
    return seeds;
}

Seeds geofillpak() {
    Seeds seeds;
    for (Kind kind : {Kind::Logical, Kind::Uint8, Kind::Double, Kind::Int32}) {
        const double top = kind == Kind::Logical ? 1 : 9;
        // One marker element is raised, at a place where the mask is also at top, so the marker
        // nowhere exceeds the mask. The same 64 values serve as 8 x 8 and as 4 x 4 x 4: element 27
        // is (3, 3) in the first and (3, 2, 1) in the second, counting from 0.
        std::vector<double> marker(64, 0), mask(64, top);
        marker[27] = top;
        mask[10] = mask[40] = 0;
        seeds.push_back(CallWriter(1, 2).numeric(kind, {8, 8}, marker).numeric(kind, {8, 8}, mask).bytes());
        seeds.push_back(CallWriter(1, 3)
                            .numeric(kind, {4, 4, 4}, marker)
                            .numeric(kind, {4, 4, 4}, mask)
                            .numeric(Kind::Logical, {3, 3, 3}, bits(27, 0x2a8a2a))
                            .bytes());
    }
    // Steps of 0.25 and 0.5 keep the marker at or below the mask here too: the last elements are
    // 8.75 and 17.5.
    seeds.push_back(CallWriter(1, 3)
                        .numeric(Kind::Single, {6, 6}, ramp(36, 0.25))
                        .numeric(Kind::Single, {6, 6}, ramp(36, 0.5))
                        .scalar(4)
                        .bytes());
    return seeds;
}

Seeds blendsumc() {
    Seeds seeds;
    for (Kind kind : {Kind::Uint8, Kind::Int16, Kind::Double, Kind::Single, Kind::Logical}) {
        CallWriter call(1, 3);
        // The next three arrays become the cell's elements. The weights and the text after them
        // are the second and third arguments, which is why the constructor says 3 and not 6.
        call.cell({1, 3});
        for (int i = 0; i < 3; ++i)
            call.numeric(kind, {4, 5}, kind == Kind::Logical ? bits(20, 0x9f3u >> i) : ramp(20, 3 + i, i));
        call.numeric(Kind::Double, {1, 3}, {0.5, -1.25, 2}).text(kind == Kind::Double ? "uint8" : "double");
        seeds.push_back(call.bytes());
    }
    CallWriter offset(1, 2);
    offset.cell({1, 2}).numeric(Kind::Int32, {3, 3, 2}, ramp(18, 100000)).numeric(Kind::Int32, {3, 3, 2}, ramp(18, -7));
    // Three numbers go with two images, one more than in the calls above, and no text follows.
    offset.numeric(Kind::Double, {1, 3}, {1, 1, 0.5});
    seeds.push_back(offset.bytes());
    return seeds;
}

Seeds errspread() {
    Seeds seeds;
    std::vector<double> map;
    // Column by column, each entry is one bit of its row number, so the 8 rows are the 8 corners
    // of the unit colour cube. Row 5 is binary 101 and gives 1, 0, 1.
    for (int channel = 0; channel < 3; ++channel)
        for (int i = 0; i < 8; ++i) map.push_back(((i >> channel) & 1) ? 1.0 : 0.0);
    for (double qm : {3.0, 5.0})
        seeds.push_back(CallWriter(1, 4)
                            .numeric(Kind::Uint8, {6, 5, 3}, ramp(90, 37, 11))
                            .numeric(Kind::Double, {8, 3}, map)
                            .scalar(qm)
                            .scalar(8)
                            .bytes());
    return seeds;
}

Seeds stripWeightCore() {
    Seeds seeds;
    // The indices run from 0 to 7, so they stay inside the 8 rows of the arrays they go with. For
    // j = 3 the pair is 6 and 7.
    std::vector<double> indices;
    for (int j = 0; j < 4; ++j)
        for (int t = 0; t < 2; ++t) indices.push_back(std::min(7, 2 * j + t));
    seeds.push_back(CallWriter(1, 3)
                        .numeric(Kind::Double, {8, 3}, ramp(24, 1.5))
                        .numeric(Kind::Double, {2, 4}, {0.5, 0.5, 0.25, 0.75, 1, 0, 0.3, 0.7})
                        .numeric(Kind::Int32, {2, 4}, indices)
                        .bytes());
    // The second ramp is the imaginary part, so this call covers complex input, and its weights no
    // longer add up to 1.
    seeds.push_back(CallWriter(1, 3)
                        .numeric(Kind::Double, {8, 2, 2}, ramp(32, -1), ramp(32, 2))
                        .numeric(Kind::Double, {2, 4}, ramp(8, 0.125))
                        .numeric(Kind::Int32, {2, 4}, indices)
                        .bytes());
    return seeds;
}

// A: 8 x 8 (x 3 planes), B: 5 x 6, with one kernel for both transform dimensions.
Seeds axiswarp() {
    Seeds seeds;
    // The first 30 values run from 0.5 to 7.3 along i, the next 30 from 1 to 7.5 along j. The
    // order matches the shape {5, 6, 2}, whose first size runs fastest.
    std::vector<double> coordinates;
    for (int axis = 0; axis < 2; ++axis)
        for (int j = 0; j < 6; ++j)
            for (int i = 0; i < 5; ++i) coordinates.push_back(axis == 0 ? 0.5 + 1.7 * i : 1 + 1.3 * j);
    for (const char* pad : {"fill", "bound", "replicate", "circular", "symmetric"})
        for (bool planes : {false, true}) {
            CallWriter call(1, 8);
            // Nesting comes from call order alone. The outer structure is the eighth argument. Its
            // rdata is a structure whose K is a cell holding the scalar 2 and the five kernel
            // values, and the closing text is padmethod. The cell sits at depth 2, the deepest
            // level at which the decoder still accepts a container.
            call.numeric(planes ? Kind::Uint8 : Kind::Double, planes ? pak::Dims{8, 8, 3} : pak::Dims{8, 8},
                         ramp(planes ? 192 : 64, 1.25))
                .numeric(Kind::Double, {5, 6, 2}, coordinates)
                .numeric(Kind::Double, {1, 2}, {1, 2})
                .numeric(Kind::Double, {1, 2}, {1, 2})
                .numeric(Kind::Double, {1, planes ? 3 : 2},
                         planes ? std::vector<double>{8, 8, 3} : std::vector<double>{8, 8})
                .numeric(Kind::Double, {1, planes ? 3 : 2},
                         planes ? std::vector<double>{5, 6, 3} : std::vector<double>{5, 6})
                .scalar(0)
                .structure({"rdata", "padmethod"}, {1, 1})
                .structure({"K"}, {1, 1})
                .cell({1, 2})
                .scalar(2)
                .numeric(Kind::Double, {1, 5}, {1, 0.6, 0, -0.1, 0})
                .text(pad);
            seeds.push_back(call.bytes());
        }
    return seeds;
}

}  // namespace

// The name must match exactly. make_seeds has already cut off the module_ prefix, so the target
// module_axiswarp arrives as axiswarp.
std::vector<std::vector<std::uint8_t>> moduleSeeds(const std::string& module) {
    if (module == "dilerode") return dilerode();
    if (module == "geofillpak") return geofillpak();
    if (module == "blendsumc") return blendsumc();
    if (module == "errspread") return errspread();
    if (module == "stripWeightCore") return stripWeightCore();
    if (module == "axiswarp") return axiswarp();
    return {};
}

}  // namespace fuzz
