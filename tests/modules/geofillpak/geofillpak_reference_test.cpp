// geofillpak against the fixed-point definition on random inputs of every supported class:
// repeat "each element becomes the smaller of its MASK value and the largest of itself and
// its neighbours" until nothing changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <random>
#include <string>
#include <vector>

#include "module_test.h"
#include "pak.h"

namespace {

using Offsets = std::vector<std::vector<int32_t>>;

// All vectors of {-1,0,1}^d with at most maxNonzero nonzero components.
Offsets cubeOffsets(size_t d, size_t maxNonzero) {
    Offsets out;
    // The vector counts like an odometer from all -1 to all 1 with the first component turning
    // fastest, which is column-major order over a block of side 3. randomSymmetricMask relies on
    // this order to match vectors with mask elements.
    std::vector<int32_t> v(d, -1);
    size_t total = 1;
    for (size_t k = 0; k < d; ++k) total *= 3;
    for (size_t i = 0; i < total; ++i) {
        // The zero vector passes for every limit, so the centre is included: d = 2 gives 5 vectors
        // with limit 1 and 9 with limit 2, and d = 3 gives 7 and 27 with limits 1 and 3.
        if (size_t(std::count_if(v.begin(), v.end(), [](int32_t c) { return c != 0; })) <= maxNonzero) out.push_back(v);
        // Raises component k and stops unless it passed 1; then it goes back to -1 and the next
        // component is raised, so (1,-1) is followed by (-1,0).
        for (size_t k = 0; k < d && ++v[k] > 1; ++k) v[k] = -1;
    }
    return out;
}

template <typename T>
std::vector<T> fixedPoint(std::vector<T> I, const std::vector<T>& J, const pak::Dims& dims, const Offsets& offsets) {
    // Pads the image with sizes of 1 when the offsets have more dimensions. A 6x5 image under
    // connectivity 26 is treated as 6x5x1, and every offset with a nonzero third component falls
    // outside.
    const size_t d = std::max(dims.size(), offsets.empty() ? size_t(0) : offsets[0].size());
    std::vector<int64_t> size(d, 1);
    for (size_t k = 0; k < dims.size(); ++k) size[k] = dims[k];
    bool changed = true;
    while (changed) {
        changed = false;
        for (size_t p = 0; p < I.size(); ++p) {
            std::vector<int64_t> sub(d);
            // Splits the column-major index into subscripts: in a 6x5 image p = 7 gives 7 % 6 = 1
            // and then 7 / 6 = 1, so (1,1).
            for (size_t k = 0, r = p; k < d; ++k) {
                sub[k] = int64_t(r) % size[k];
                r /= size_t(size[k]);
            }
            T v = I[p];
            for (const auto& o : offsets) {
                int64_t q = 0, stride = 1;
                bool inside = true;
                for (size_t k = 0; k < d; ++k) {
                    // Components that a shorter offset lacks count as 0, so connectivity 4 on a
                    // 3-D image works within each plane.
                    const int64_t s = sub[k] + (k < o.size() ? o[k] : 0);
                    inside = inside && s >= 0 && s < size[k];
                    q += s * stride;
                    stride *= size[k];
                }
                // q is summed even for a subscript that is out of range and may then be negative
                // or name another element, so it is used only when inside holds.
                if (inside) v = std::max(v, I[q]);
            }
            v = std::min(v, J[p]);
            if (v != I[p]) {
                I[p] = v;
                changed = true;
            }
        }
    }
    return I;
}

// A random mask that contains -o whenever it contains o (centre chosen at random).
struct SymmetricMask {
    pak::Dims dims;
    std::vector<double> values;
    Offsets offsets;
};

SymmetricMask randomSymmetricMask(std::mt19937& rng, size_t d) {
    SymmetricMask m;
    // A mask has at least two dimensions, so d = 1 gives 3x1, and its offsets get a second
    // component of 0 further down.
    m.dims.assign(std::max<size_t>(d, 2), 1);
    for (size_t k = 0; k < d; ++k) m.dims[k] = 3;
    const Offsets all = cubeOffsets(d, d);
    m.values.assign(all.size(), 0);
    for (size_t i = 0; i < all.size(); ++i) {
        const size_t mirror = all.size() - 1 - i;  // the negated vector in column-major order
        // Each pair is drawn once and written to both places: for d = 2, element 0 is (-1,-1) and
        // its mirror, element 8, is (1,1). The centre, element 4, is its own mirror.
        if (i <= mirror) m.values[i] = m.values[mirror] = rng() % 2;
    }
    for (size_t i = 0; i < all.size(); ++i)
        if (m.values[i] != 0) m.offsets.push_back(all[i]);
    if (d == 1) {  // a 3x1 mask still has two dimensions
        for (auto& o : m.offsets) o.push_back(0);
    }
    return m;
}

// Floating values are quarters from -10 to 10, which float and double hold exactly, so results can
// be compared for equality. Integers span the full range of T and are drawn as int64_t, because
// the standard distribution is not defined for 8-bit types and uint32_t must fit as well.
template <typename T>
T randomValue(std::mt19937& rng) {
    if constexpr (std::is_floating_point_v<T>) return T(std::uniform_int_distribution<int>(-40, 40)(rng)) / T(4);
    else
        return T(
            std::uniform_int_distribution<int64_t>(std::numeric_limits<T>::min(), std::numeric_limits<T>::max())(rng));
}

// Few distinct levels, so that plateaus and ties occur.
template <typename T>
std::pair<std::vector<T>, std::vector<T>> randomMarkerAndMask(std::mt19937& rng, size_t n) {
    std::vector<T> levels(4);
    for (auto& l : levels) l = randomValue<T>(rng);
    // After sorting, levels[0] is the smallest level and so is a valid marker value under any mask
    // value.
    std::sort(levels.begin(), levels.end());
    std::vector<T> I(n), J(n);
    for (size_t i = 0; i < n; ++i) {
        J[i] = levels[rng() % 4];
        // The minimum keeps the marker at or below the mask, which geofillpak demands. About one
        // element in five starts equal to its mask.
        I[i] = rng() % 5 == 0 ? J[i] : std::min(J[i], levels[rng() % 4]);
        // Drops about half of the elements to the lowest level, which leaves room for values to
        // spread.
        if (rng() % 2) I[i] = levels[0];
    }
    return {I, J};
}

// conn and connDims are what geofillpak receives and offsets is what the reference uses. Both must
// describe the same neighbourhood, or the comparison means nothing.
struct Connectivity {
    std::string name;
    std::vector<double> conn;  // empty: two inputs
    pak::Dims connDims;
    Offsets offsets;
};

// Every entry is used for images of any dimension count, so 2-D neighbourhoods meet 3-D images and
// the other way round. The random masks draw from the caller's generator, so adding one changes
// all later inputs.
std::vector<Connectivity> connectivities(std::mt19937& rng, size_t imageDims) {
    std::vector<Connectivity> out;
    out.push_back({"default", {}, {}, cubeOffsets(imageDims, imageDims)});
    out.push_back({"4", {4}, {1, 1}, cubeOffsets(2, 1)});
    out.push_back({"8", {8}, {1, 1}, cubeOffsets(2, 2)});
    out.push_back({"6", {6}, {1, 1}, cubeOffsets(3, 1)});
    out.push_back({"26", {26}, {1, 1}, cubeOffsets(3, 3)});
    for (size_t d : {1u, 2u, 3u}) {
        for (int t = 0; t < 2; ++t) {
            SymmetricMask m = randomSymmetricMask(rng, d);
            out.push_back({"mask " + std::to_string(d) + "-D", m.values, m.dims, m.offsets});
        }
    }
    return out;
}

template <typename T>
pak::ArrayPtr arrayOf(const pak::Dims& dims, const std::vector<T>& v, bool logical) {
    // A plain if, so both branches compile for every T; logical data travels as uint8_t and
    // becomes a logical array only here.
    if (logical) return pak::makeLogical(dims, std::vector<uint8_t>(v.begin(), v.end()));
    return pak::makeArray<T>(dims, v);
}

// One generator runs through shapes, connectivities and pixels, so a failure is repeated by the
// whole sequence and not by one shape alone. The fatal assertions end this function at the first
// mismatch, and they require it to return void.
template <typename T>
void compareOnRandomInputs(unsigned seed, bool logical = false) {
    std::mt19937 rng(seed);
    const std::vector<pak::Dims> shapes = {{1, 1},   {1, 9},    {7, 1},    {6, 5},    {13, 11},
                                           {31, 17}, {4, 5, 3}, {3, 1, 6}, {5, 4, 4}, {8, 7, 6}};
    for (const pak::Dims& dims : shapes) {
        size_t n = 1;
        for (int32_t s : dims) n *= size_t(s);
        for (const Connectivity& c : connectivities(rng, dims.size())) {
            std::vector<T> I, J;
            if (logical) {
                I.resize(n);
                J.resize(n);
                for (size_t i = 0; i < n; ++i) {
                    J[i] = rng() % 3 != 0;
                    // The marker is set only where the mask is, which keeps it at or below the
                    // mask for logical images.
                    I[i] = J[i] && rng() % 6 == 0;
                }
            } else {
                std::tie(I, J) = randomMarkerAndMask<T>(rng, n);
            }
            pak::ArrayPtr marker = arrayOf(dims, I, logical);
            pak::ArrayPtr mask = arrayOf(dims, J, logical);
            // A null pointer stands for the omitted argument and selects the call with two inputs.
            pak::ArrayPtr conn = c.conn.empty() ? nullptr : pak::makeArray<double>(c.connDims, c.conn);
            pak::CallResult r = conn ? pak::call("geofillpak", {marker.get(), mask.get(), conn.get()})
                                     : pak::call("geofillpak", {marker.get(), mask.get()});
            ASSERT_TRUE(succeeded(r)) << c.name;
            ASSERT_EQ(qlIsLogical(r.output()), logical);
            ASSERT_EQ(pak::values<T>(r.output()), fixedPoint(I, J, dims, c.offsets))
                << "connectivity " << c.name << ", " << dims.size() << "-D image of " << n << " elements";
        }
    }
}

// The hybrid method step by step, with bounds tests on subscripts: raster scan pulling from
// the preceding offsets, anti-raster scan pulling from the following ones and queueing what can
// still raise one, then first-in first-out propagation pushing along every offset. For a mask
// that is not symmetric the pulls and pushes differ, so the fixed point is no oracle there.
struct Geometry {
    std::vector<int64_t> size;
    // The first size varies fastest, as in fixedPoint; trailing sizes of 1 give subscript 0.
    std::vector<int64_t> subscripts(size_t p) const {
        std::vector<int64_t> sub(size.size());
        for (size_t k = 0; k < size.size(); ++k) {
            sub[k] = int64_t(p) % size[k];
            p /= size_t(size[k]);
        }
        return sub;
    }
    // The neighbour of p at offset o, or -1 outside.
    int64_t neighbor(size_t p, const std::vector<int32_t>& o) const {
        const std::vector<int64_t> sub = subscripts(p);
        int64_t q = 0, stride = 1;
        for (size_t k = 0; k < size.size(); ++k) {
            const int64_t s = sub[k] + (k < o.size() ? o[k] : 0);
            // Testing subscripts and not the index keeps a step from running into the next column.
            // In a 6x5 image element 6 is (0,1), and offset (-1,0) gives -1 here, where plain
            // index arithmetic would give element 5.
            if (s < 0 || s >= size[k]) return -1;
            q += s * stride;
            stride *= size[k];
        }
        return q;
    }
};

// The last nonzero component decides, because the last dimension has the largest stride: (1,-1)
// lies one column back and so precedes, although its row is further down. The result is 0 only for
// the centre.
int scanSide(const std::vector<int32_t>& o) {
    for (size_t k = o.size(); k-- > 0;)
        if (o[k] != 0) return o[k] < 0 ? -1 : 1;
    return 0;
}

template <typename T>
std::vector<T> hybridMethod(std::vector<T> I, const std::vector<T>& J, const pak::Dims& dims, const Offsets& offsets) {
    Geometry g;
    g.size.assign(std::max(dims.size(), offsets.empty() ? size_t(0) : offsets[0].size()), 1);
    for (size_t k = 0; k < dims.size(); ++k) g.size[k] = dims[k];
    Offsets preceding, following, all;
    for (const auto& o : offsets) {
        const int side = scanSide(o);
        if (side < 0) preceding.push_back(o);
        if (side > 0) following.push_back(o);
        // The centre goes into none of the lists; pulling from or pushing to itself would change
        // nothing.
        if (side != 0) all.push_back(o);
    }
    const auto largest = [&](size_t p, const Offsets& list) {
        T v = I[p];
        for (const auto& o : list)
            if (const int64_t q = g.neighbor(p, o); q >= 0 && v < I[q]) v = I[q];
        return v;
    };
    // Must run upwards in place: the preceding neighbours are then already updated, and a value
    // can cross the whole image in one scan.
    for (size_t p = 0; p < I.size(); ++p) I[p] = std::min(largest(p, preceding), J[p]);
    std::deque<size_t> queue;
    // Runs downwards so that the following neighbours are already updated. The decrement sits in
    // the condition because p is unsigned and could not go below 0.
    for (size_t p = I.size(); p-- > 0;) {
        I[p] = std::min(largest(p, following), J[p]);
        for (const auto& o : following)
            if (const int64_t q = g.neighbor(p, o); q >= 0 && I[q] < I[p] && I[q] < J[q]) {
                // Queued at most once in this scan, however many neighbours it can raise; the
                // break sees to that.
                queue.push_back(p);
                break;
            }
    }
    while (!queue.empty()) {
        const size_t p = queue.front();
        queue.pop_front();
        const T v = I[p];
        for (const auto& o : all)
            if (const int64_t q = g.neighbor(p, o); q >= 0 && I[q] < v && I[q] != J[q]) {
                I[q] = std::min(v, J[q]);
                queue.push_back(size_t(q));
            }
    }
    return I;
}

// Masks of any shape up to 4 x 3 (x 3), with no symmetry, centre by the middle-low rule.
struct AnyMask {
    pak::Dims dims;
    std::vector<double> values;
    Offsets offsets;  // column-major order of the mask's nonzero elements
};

AnyMask randomAsymmetricMask(std::mt19937& rng, size_t d) {
    AnyMask m;
    m.dims.assign(std::max<size_t>(d, 2), 1);
    size_t total = 1;
    // Sets each size and multiplies it into the total in one step. Sizes are 1 to 4 for the first
    // dimension and 1 to 3 for the others, so even sizes occur and no mask is empty.
    for (size_t k = 0; k < d; ++k) total *= size_t(m.dims[k] = int32_t(1 + rng() % (k == 0 ? 4 : 3)));
    m.values.resize(total);
    for (size_t i = 0; i < total; ++i) {
        m.values[i] = rng() % 3 == 0;
        if (m.values[i] == 0) continue;
        std::vector<int32_t> o(m.dims.size());
        for (size_t k = 0, r = i; k < m.dims.size(); ++k) {
            // Size 4 puts the centre at index 1 and gives offsets -1 to 2; size 3 gives -1 to 1.
            // The offset list may stay empty when no element is drawn, which hybridMethod allows
            // for.
            o[k] = int32_t(r % size_t(m.dims[k])) - (m.dims[k] - 1) / 2;
            r /= size_t(m.dims[k]);
        }
        m.offsets.push_back(o);
    }
    return m;
}

// Compares with hybridMethod and not with fixedPoint, since these masks need not contain the
// opposite of each offset.
template <typename T>
void compareAsymmetricMasks(unsigned seed) {
    std::mt19937 rng(seed);
    // Large enough for interior runs, with shapes thinner than the masks too.
    const std::vector<pak::Dims> shapes = {{1, 7}, {2, 3}, {23, 19}, {40, 3}, {9, 8, 7}, {2, 9, 5}};
    for (const pak::Dims& dims : shapes) {
        size_t n = 1;
        for (int32_t s : dims) n *= size_t(s);
        for (int t = 0; t < 8; ++t) {
            const AnyMask m = randomAsymmetricMask(rng, 2 + rng() % 2);
            auto [I, J] = randomMarkerAndMask<T>(rng, n);
            pak::ArrayPtr marker = pak::makeArray<T>(dims, I);
            pak::ArrayPtr mask = pak::makeArray<T>(dims, J);
            pak::ArrayPtr conn = pak::makeArray<double>(m.dims, m.values);
            pak::CallResult r = pak::call("geofillpak", {marker.get(), mask.get(), conn.get()});
            ASSERT_TRUE(succeeded(r));
            ASSERT_EQ(pak::values<T>(r.output()), hybridMethod(I, J, dims, m.offsets))
                << dims.size() << "-D image of " << n << " elements, mask of " << m.offsets.size() << " offsets";
        }
    }
}

TEST(GeofillpakReference, AsymmetricMasksFollowTheHybridMethod) {
    compareAsymmetricMasks<uint8_t>(21);
    compareAsymmetricMasks<int16_t>(22);
    compareAsymmetricMasks<double>(23);
}

// A mask far larger than the image: most of its offsets never land inside, and the result is
// the one of the hybrid method over every offset (and of the mask cut down to the image).
TEST(GeofillpakReference, MasksFarLargerThanTheImageGiveTheSameResult) {
    std::mt19937 rng(31);
    const std::vector<pak::Dims> shapes = {{1, 1}, {1, 9}, {7, 1}, {12, 10}, {5, 4, 3}};
    for (const pak::Dims& dims : shapes) {
        size_t n = 1;
        for (int32_t s : dims) n *= size_t(s);
        const pak::Dims maskDims = {61, 45};
        std::vector<double> values(61 * 45);
        Offsets offsets;
        for (size_t i = 0; i < values.size(); ++i) {
            values[i] = rng() % 4 == 0;
            // The centre of 61x45 is (30,22), from (61 - 1) / 2 and (45 - 1) / 2, so offsets reach
            // 30 rows and 22 columns either way. In the 12x10 image only those up to 11 and 9 can
            // land inside.
            if (values[i] != 0) offsets.push_back({int32_t(i % 61) - 30, int32_t(i / 61) - 22});
        }
        auto [I, J] = randomMarkerAndMask<uint8_t>(rng, n);
        pak::ArrayPtr marker = pak::makeArray<uint8_t>(dims, I);
        pak::ArrayPtr mask = pak::makeArray<uint8_t>(dims, J);
        pak::ArrayPtr conn = pak::makeArray<double>(maskDims, values);
        pak::CallResult r = pak::call("geofillpak", {marker.get(), mask.get(), conn.get()});
        ASSERT_TRUE(succeeded(r));
        EXPECT_EQ(pak::values<uint8_t>(r.output()), hybridMethod(I, J, dims, offsets)) << n << " elements";
    }
    std::vector<uint8_t> I(64 * 64, 0), J(64 * 64);
    for (auto& j : J) j = uint8_t(rng() % 3 == 0 ? 0 : 1 + rng() % 200);
    // A single marker element, row 7 of column 5 counted from 0, takes its mask value; all others
    // stay 0.
    I[5 * 64 + 7] = J[5 * 64 + 7];
    pak::ArrayPtr marker = pak::makeArray<uint8_t>({64, 64}, I);
    pak::ArrayPtr mask = pak::makeArray<uint8_t>({64, 64}, J);
    pak::ArrayPtr huge = pak::makeArray<double>({1001, 1001}, std::vector<double>(1001 * 1001, 1.0));
    // 127 is 2 * 63 + 1, so this mask reaches 63 steps each way, the largest distance within a
    // side of 64. The mask of side 1001 reaches 500, and its extra offsets can only fall outside.
    pak::ArrayPtr cut = pak::makeArray<double>({127, 127}, std::vector<double>(127 * 127, 1.0));
    pak::CallResult fromHuge = pak::call("geofillpak", {marker.get(), mask.get(), huge.get()});
    pak::CallResult fromCut = pak::call("geofillpak", {marker.get(), mask.get(), cut.get()});
    ASSERT_TRUE(succeeded(fromHuge) && succeeded(fromCut));
    EXPECT_EQ(pak::values<uint8_t>(fromHuge.output()), pak::values<uint8_t>(fromCut.output()));
}

TEST(GeofillpakReference, Double) { compareOnRandomInputs<double>(1); }
TEST(GeofillpakReference, Single) { compareOnRandomInputs<float>(2); }
TEST(GeofillpakReference, Int8) { compareOnRandomInputs<int8_t>(3); }
TEST(GeofillpakReference, Uint8) { compareOnRandomInputs<uint8_t>(4); }
TEST(GeofillpakReference, Int16) { compareOnRandomInputs<int16_t>(5); }
TEST(GeofillpakReference, Uint16) { compareOnRandomInputs<uint16_t>(6); }
TEST(GeofillpakReference, Int32) { compareOnRandomInputs<int32_t>(7); }
TEST(GeofillpakReference, Uint32) { compareOnRandomInputs<uint32_t>(8); }
// Uses uint8_t as the element type, and the flag turns the arrays into logical ones.
TEST(GeofillpakReference, Logical) { compareOnRandomInputs<uint8_t>(9, true); }

}  // namespace
