// axiswarp against the plain reference on random problems: every class, real and complex A and
// F, one to four dimensions with any split into transform and other dimensions, each pad
// method, kernels shared, per dimension or absent, scalar and per-slice F, empty sizes in B.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>
#include <random>

#include "module_test.h"
#include "reference.h"
#include "warp_call.h"

namespace {

using namespace warptest;
using pak::ArrayPtr;
using pak::Dims;

// randomProblem picks an entry with below(9) here and below(5) in PADS, so those numbers must
// change along with the lists.
const qlClassID CLASSES[] = {qlLOGICAL_CLASS, qlDOUBLE_CLASS, qlSINGLE_CLASS, qlINT8_CLASS,  qlUINT8_CLASS,
                             qlINT16_CLASS,   qlUINT16_CLASS, qlINT32_CLASS,  qlUINT32_CLASS};
const char* const PADS[] = {"fill", "bound", "replicate", "circular", "symmetric"};

// The block must hold at least v.size() elements of T, and integer values must lie in the range of
// T, since converting a double outside it is undefined. Generator::element keeps to that range.
template <typename T>
void storeAs(void* block, const std::vector<double>& v) {
    auto* p = static_cast<T*>(block);
    for (size_t i = 0; i < v.size(); ++i) p[i] = static_cast<T>(v[i]);
}

template <typename T>
std::vector<double> readAs(const void* block, int32_t count) {
    const auto* p = static_cast<const T*>(block);
    return std::vector<double>(p, p + count);
}

void store(qlClassID c, void* block, const std::vector<double>& v) {
    ql::withTypedClass(
        c, [&]<typename T>() { storeAs<T>(block, v); }, [] { FAIL() << "a class without values"; });
}

// The array supplies class and element count while the block is passed separately, so one function
// reads both the real and the imaginary part.
std::vector<double> read(const qlArray* a, const void* block) {
    const int32_t n = qlGetNumberOfElements(a);
    return ql::withTypedClass(
        qlGetClassID(a), [&]<typename T>() { return readAs<T>(block, n); }, [] { return std::vector<double>(); });
}

struct Range {
    double lowest, highest;
};

// Gives the limits used for saturation and for drawing extreme elements. Logical shares 0 to 255
// with uint8, so converted does not clamp logical results to 0 and 1. Both callers deal with
// double and single before they ask.
Range rangeOf(qlClassID c) {
    switch (c) {
        case qlLOGICAL_CLASS:
        case qlUINT8_CLASS: return {0, 255};
        case qlINT8_CLASS: return {-128, 127};
        case qlINT16_CLASS: return {-32768, 32767};
        case qlUINT16_CLASS: return {0, 65535};
        case qlINT32_CLASS: return {-2147483648.0, 2147483647.0};
        case qlUINT32_CLASS: return {0, 4294967295.0};
        default: return {-1e300, 1e300};
    }
}

// The stored result of the reference value v: NaN to 0, saturated, halves away from zero.
double converted(qlClassID c, double v) {
    if (c == qlDOUBLE_CLASS) return v;
    if (c == qlSINGLE_CLASS) return static_cast<float>(v);
    const Range r = rangeOf(c);
    // NaN has to be caught before the limits, because both comparisons are false for it and trunc
    // would pass it on.
    if (std::isnan(v)) return 0;
    if (v > r.highest) return r.highest;
    if (v < r.lowest) return r.lowest;
    // Adding half away from zero and then truncating takes 2.5 to 3, -2.5 to -3 and -0.4 to 0.
    return v < 0 ? std::trunc(v - 0.5) : std::trunc(v + 0.5);
}

// The module sums in another order than the reference, so a result may differ by its rounding;
// integer results then only where the reference lies that close to a rounding step.
bool agrees(qlClassID c, double actual, double expected, double magnitude) {
    // The tolerance grows with the sum of the absolute terms, not with the result: large terms may
    // cancel to nearly 0 and still leave rounding errors of their own scale.
    const double tolerance = 1e-9 * (1 + magnitude);
    if (c == qlDOUBLE_CLASS) return std::fabs(actual - expected) <= tolerance;
    if (c == qlSINGLE_CLASS) return std::fabs(actual - expected) <= 1e-6 * (1 + magnitude);
    // For uint8 with an expected 2.4999999999 and magnitude 2.5 the tolerance is 3.5e-9, so 2 and
    // 3 both pass. With an expected 2.3 all three conversions give 2 and nothing else is accepted.
    return actual == converted(c, expected) || actual == converted(c, expected - tolerance) ||
           actual == converted(c, expected + tolerance);
}

// All draws come from one engine, so a problem depends on each draw made before it. Changing one
// draw changes the later rounds too.
class Generator {
public:
    explicit Generator(uint32_t seed) : rng_(seed) {}
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    bool chance(double p) { return std::bernoulli_distribution(p)(rng_); }
    double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng_); }

    // Returns count different 1-based axes in shuffled order, for example {3, 1} out of three
    // dimensions. The order matters, since coordinates and kernels are listed in it. count must
    // not exceed numDims.
    std::vector<int32_t> pickAxes(int32_t count, int32_t numDims) {
        std::vector<int32_t> all(static_cast<size_t>(numDims));
        std::iota(all.begin(), all.end(), 1);
        std::shuffle(all.begin(), all.end(), rng_);
        all.resize(static_cast<size_t>(count));
        return all;
    }

    double element(qlClassID c) {
        if (c == qlLOGICAL_CLASS) return below(2);
        if (c == qlDOUBLE_CLASS || c == qlSINGLE_CLASS)
            return c == qlSINGLE_CLASS ? static_cast<float>(uniform(-10, 10)) : uniform(-10, 10);
        const Range r = rangeOf(c);
        // One integer element in five is an extreme of its class, so that weighted sums often pass
        // the limits and saturate.
        if (chance(0.2)) return chance(0.5) ? r.lowest : r.highest;
        return std::floor(uniform(r.lowest, r.highest));
    }

    // Two to six samples that follow no kernel shape: weights can be negative and need not add up
    // to 1. Half widths that are not whole make the number of taps vary with the position.
    KernelDesc kernel() {
        static const double widths[] = {0.4, 0.5, 1, 1.2, 1.5, 2};
        KernelDesc k{widths[below(6)], {}};
        const int samples = 2 + below(5);
        for (int i = 0; i < samples; ++i) k.samples.push_back(uniform(-0.5, 1.5));
        return k;
    }

    double coordinate(int32_t n) {
        if (chance(0.04)) return std::nan("");
        // For n = 5 the whole values run from -1 to 7, so both edges are hit exactly and also
        // passed.
        if (chance(0.2)) return std::floor(uniform(-1, n + 3));        // whole
        if (chance(0.1)) return std::floor(uniform(-1, n + 3)) + 0.5;  // halfway
        return uniform(-1.5, n + 2.5);
    }

private:
    std::mt19937 rng_;
};

// The same problem in two forms: plain vectors for the reference and arrays for the module.
// randomProblem fills args from problem at the end, so the two agree.
struct Built {
    Problem problem;
    qlClassID classId;
    bool complexA;
    WarpArgs args;
};

ArrayPtr dimsRow(const std::vector<int32_t>& v) { return row(std::vector<double>(v.begin(), v.end())); }

Built randomProblem(Generator& g) {
    Built b;
    Problem& p = b.problem;
    b.classId = CLASSES[g.below(9)];
    // Logical arrays are kept real; about three in ten of the other classes get an imaginary part.
    const bool complexA = b.complexA = b.classId != qlLOGICAL_CLASS && g.chance(0.3);
    const int32_t numDimsA = 1 + g.below(4);
    // About one problem in twenty has no transform dimension at all, which leaves M without
    // elements.
    const int32_t numTransformA = g.chance(0.05) ? 0 : 1 + g.below(std::min(numDimsA, 3));
    for (int32_t d = 0; d < numDimsA; ++d) p.sizeA.push_back(1 + g.below(5));
    p.axesA = g.pickAxes(numTransformA, numDimsA);
    std::vector<int32_t> otherSizesA;
    for (int32_t d = 0; d < numDimsA; ++d)
        if (std::find(p.axesA.begin(), p.axesA.end(), d + 1) == p.axesA.end()) otherSizesA.push_back(p.sizeA[d]);

    // B: its own transform dimensions, A's other sizes first among its others, perhaps more.
    const int32_t numTransformB = g.below(3) + (g.chance(0.1) ? 0 : 1);
    std::vector<int32_t> otherSizesB = otherSizesA;
    if (g.chance(0.3)) otherSizesB.push_back(1 + g.below(3));
    const int32_t numDimsB = numTransformB + static_cast<int32_t>(otherSizesB.size());
    p.axesB = g.pickAxes(numTransformB, std::max(numDimsB, 1));
    if (numDimsB == 0) p.axesB.clear();
    p.sizeB.assign(static_cast<size_t>(numDimsB), 0);
    std::vector<int32_t> transformSizesB;
    for (int32_t axis : p.axesB) {
        p.sizeB[axis - 1] = g.chance(0.05) ? 0 : 1 + g.below(4);
        transformSizesB.push_back(p.sizeB[axis - 1]);
    }
    size_t next = 0;
    // Places not taken by a transform axis receive the other sizes in ascending order. With axesB
    // {3, 1}, transform sizes 2 and 4 and one other size 5, sizeB becomes {4, 5, 2}.
    for (int32_t d = 0; d < numDimsB; ++d)
        if (std::find(p.axesB.begin(), p.axesB.end(), d + 1) == p.axesB.end()) p.sizeB[d] = otherSizesB[next++];
    if (!p.sizeB.empty() && g.chance(0.05)) p.sizeB[g.below(numDimsB)] = 0;  // empty B
    // The zero may have struck either kind of dimension, so both lists are read again from sizeB.
    // The shapes of M and F are derived from them below.
    otherSizesB.clear();
    for (int32_t d = 0; d < numDimsB; ++d)
        if (std::find(p.axesB.begin(), p.axesB.end(), d + 1) == p.axesB.end()) otherSizesB.push_back(p.sizeB[d]);
    transformSizesB.clear();
    for (int32_t axis : p.axesB) transformSizesB.push_back(p.sizeB[axis - 1]);
    // An emptied other dimension of B must stay matched by A's.
    for (size_t k = 0; k < otherSizesA.size(); ++k) {
        if (otherSizesA[k] == otherSizesB[k]) continue;
        // Finds the k-th other dimension of A by counting those that are not transform axes. With
        // sizeA {3, 4, 2}, axesA {2} and k = 1, d = 0 counts to 0, d = 1 is skipped and d = 2
        // counts to 1, so the third size is replaced.
        int32_t seen = -1;
        for (int32_t d = 0; d < numDimsA; ++d)
            if (std::find(p.axesA.begin(), p.axesA.end(), d + 1) == p.axesA.end() && ++seen == static_cast<int32_t>(k))
                p.sizeA[d] = otherSizesB[k];
    }

    // Counted only now, because the loop above may have set a size of A to 0; A then has no
    // elements.
    int64_t countA = 1;
    for (int32_t s : p.sizeA) countA *= s;
    for (int64_t i = 0; i < countA; ++i) p.aReal.push_back(g.element(b.classId));
    if (complexA)
        for (int64_t i = 0; i < countA; ++i) p.aImag.push_back(g.element(b.classId));

    int64_t transformCountB = 1;
    for (int32_t s : transformSizesB) transformCountB *= s;
    // The points vary fastest and the transform dimension of A slowest, which is the column-major
    // order of M. Coordinates for dimension i are drawn around the size of the axis it names.
    for (int32_t i = 0; i < numTransformA; ++i)
        for (int64_t q = 0; q < transformCountB; ++q) p.m.push_back(g.coordinate(p.sizeA[p.axesA[i] - 1]));

    const int fillKind = g.below(3);  // none, scalar, per slice
    if (fillKind == 1) p.fDims = {1, 1};
    if (fillKind == 2) {
        // Along each other dimension of B, F has either the full size or 1. A size of 0 carries
        // over and leaves F with dimensions but no values.
        for (int32_t s : otherSizesB) p.fDims.push_back(g.chance(0.5) ? s : 1);
        while (p.fDims.size() < 2) p.fDims.push_back(1);
    }
    if (!p.fDims.empty()) {
        int64_t countF = 1;
        for (int32_t s : p.fDims) countF *= s;
        const bool complexF = g.chance(0.4);
        for (int64_t i = 0; i < countF; ++i) {
            // Whole numbers from -300 to 299 or quarters of them, all exact in double. They exceed
            // the 8-bit ranges, and quarters such as 0.5 land on rounding ties.
            p.fReal.push_back(std::floor(g.uniform(-300, 300)) / (g.chance(0.5) ? 1 : 4));
            if (complexF) p.fImag.push_back(std::floor(g.uniform(-300, 300)));
        }
    }
    p.pad = PADS[g.below(5)];

    // K: empty, one shared description, a cell of one, or one per dimension (some empty).
    ArrayPtr K;
    switch (g.below(4)) {
        case 0:
            K = g.chance(0.5) ? emptyDouble() : cellOf({});
            p.kernels.assign(static_cast<size_t>(numTransformA), std::nullopt);
            break;
        case 1:
        // One kernel for all transform dimensions, passed bare or in a cell of one. The reference
        // gets the same list of copies in both cases.
        case 2: {
            const KernelDesc k = g.kernel();
            p.kernels.assign(static_cast<size_t>(numTransformA), k);
            K = kernel(k.halfWidth, k.samples);
            if (g.chance(0.5)) {
                std::vector<ArrayPtr> one;
                one.push_back(std::move(K));
                K = cellOf(std::move(one));
            }
            break;
        }
        default: {
            std::vector<ArrayPtr> items;
            // There are at most three transform dimensions, so the cell holds three items. Those
            // past numTransformA go into the cell but not into p.kernels, so they must have no
            // effect on the result.
            for (int32_t i = 0; i < std::max(numTransformA, 3); ++i) {
                if (g.chance(0.3)) {
                    items.push_back(emptyDouble());
                    if (i < numTransformA) p.kernels.push_back(std::nullopt);
                } else {
                    const KernelDesc k = g.kernel();
                    items.push_back(kernel(k.halfWidth, k.samples));
                    if (i < numTransformA) p.kernels.push_back(k);
                }
            }
            K = cellOf(std::move(items));
        }
    }

    WarpArgs& w = b.args;
    w.A = pak::makeNumeric(b.classId, Dims(p.sizeA.begin(), p.sizeA.end()), complexA);
    store(b.classId, qlGetData(w.A.get()), p.aReal);
    if (complexA) store(b.classId, qlGetImagData(w.A.get()), p.aImag);
    Dims mDims(transformSizesB.begin(), transformSizesB.end());
    mDims.push_back(numTransformA);
    // An array needs two dimensions. Without transform dimensions in B, M becomes a column: two
    // transform dimensions of A give 2 x 1.
    if (mDims.size() < 2) mDims.push_back(1);
    w.M = pak::makeArray<double>(mDims, p.m);
    w.axesA = dimsRow(p.axesA);
    w.axesB = dimsRow(p.axesB);
    w.sizeA = dimsRow(p.sizeA);
    w.sizeB = dimsRow(p.sizeB);
    if (p.fDims.empty()) w.F = emptyDouble();
    else if (p.fImag.empty()) w.F = pak::makeArray<double>(Dims(p.fDims.begin(), p.fDims.end()), p.fReal);
    else w.F = pak::makeComplex<double>(Dims(p.fDims.begin(), p.fDims.end()), p.fReal, p.fImag);
    w.R = resampler(std::move(K), p.pad);
    return b;
}

// Runs 3000 problems from a fixed seed and compares class, complexity and element count before the
// values. The trace names the round, as the seed alone does not tell which problem failed.
TEST(AxiswarpReference, RandomProblemsOfEveryKindMatchThePlainSum) {
    Generator g(20261222);
    int checked = 0;
    for (int round = 0; round < 3000; ++round) {
        Built b = randomProblem(g);
        const Problem& p = b.problem;
        SCOPED_TRACE(testing::Message() << "round " << round << " class " << b.classId << " pad " << p.pad);
        const pak::CallResult r = b.args.call();
        ASSERT_TRUE(succeeded(r));
        const qlArray* B = r.output();
        ASSERT_EQ(qlGetClassID(B), b.classId);
        // B is complex exactly when A is. A complex F with a real A must leave B real, and the
        // imaginary part of the reference is then not compared.
        ASSERT_EQ(qlIsComplex(B), b.complexA);
        const std::vector<Sample> expected = referenceResample(p);
        // The loop below indexes the module's values by the length of the reference, so the counts
        // have to match first.
        ASSERT_EQ(static_cast<size_t>(qlGetNumberOfElements(B)), expected.size());
        const std::vector<double> real = read(B, qlGetData(B));
        const std::vector<double> imag = qlIsComplex(B) ? read(B, qlGetImagData(B)) : std::vector<double>{};
        for (size_t e = 0; e < expected.size(); ++e) {
            ASSERT_TRUE(agrees(b.classId, real[e], expected[e].real, expected[e].magnitude))
                << "element " << e << ": " << real[e] << " vs " << expected[e].real;
            if (!imag.empty()) {
                ASSERT_TRUE(agrees(b.classId, imag[e], expected[e].imag, expected[e].magnitude))
                    << "element " << e << " (imaginary): " << imag[e] << " vs " << expected[e].imag;
            }
        }
        checked += static_cast<int>(expected.size());
    }
    // Problems with an empty B check nothing, so this makes sure that the 3000 rounds compared
    // more than 10000 elements in total.
    EXPECT_GT(checked, 10000);
}

}  // namespace
