// The neighbourhood unit: offset lists from masks and connectivities, DOMAIN checks, and
// the walker against a brute-force enumeration of in-bounds neighbours.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "call_scope.h"
#include "neighborhood.h"
#include "pak.h"
#include "unit_error.h"

namespace {

using Vectors = std::vector<std::vector<int32_t>>;
using Hits = std::vector<std::pair<int32_t, int32_t>>;  // (linear index, neighbour number)

// The offsets lie in one flat array, numDims values per neighbour, so neighbour i takes the range
// from i * numDims up to (i + 1) * numDims. The rows are copied, which lets callers free the
// neighbourhood and still compare them. With numDims 0 each neighbour still gives one empty row,
// so the count survives.
Vectors vectorsOf(const Neighborhood* nh) {
    Vectors out;
    for (int32_t i = 0; i < nh->numNeighbors; ++i)
        out.emplace_back(nh->offsets + i * nh->numDims, nh->offsets + (i + 1) * nh->numDims);
    return out;
}

// Every test runs in its own call scope, and checks that the unit released all it took.
class NeighborhoodTest : public ::testing::Test {
protected:
    // This runs before the member scope_ is destroyed, so the count shows what the test body
    // itself left. The allocation hook is reset first, because a failed ASSERT can leave a test
    // early while refusals are still switched on.
    void TearDown() override {
        ql::failAllocationsAfter(-1);
        if (!expectBlocksLeft_) {
            EXPECT_EQ(scope_.blockCount(), 0u) << "host blocks left behind";
        }
    }
    // Offsets of the DOMAIN, released at once.
    Vectors fromDomain(const qlArray* domain, int rule = CENTER_MIDDLE_LOW) {
        // The list is copied out before the free, so the returned rows do not depend on the
        // neighbourhood. If the call raises an error, neither the copy nor the free is reached,
        // which is why tests of refusals call neighborhoodFromDomain directly.
        Neighborhood* nh = neighborhoodFromDomain(domain, rule);
        Vectors v = vectorsOf(nh);
        freeNeighborhood(nh);
        return v;
    }
    // Every (index, number) the walker reports for pixel p.
    static Hits walk(NeighborWalker* w, int32_t p) {
        Hits hits;
        walkerMoveTo(w, p);
        // No hit in these tests has index or number -7, so an output the walker failed to write
        // shows up as a mismatch.
        int32_t index = -7, which = -7;
        while (walkerNextNeighbor(w, &index, &which)) hits.emplace_back(index, which);
        // A walk that has run out must leave the walker with no current pixel. Checking it here
        // covers every test that walks through this helper.
        EXPECT_EQ(w->pixel, -1);
        return hits;
    }
    // For tests that look at a single pixel: the walker lives for just this call, while nh stays
    // with the caller and can be used again.
    Hits walkOnce(const Neighborhood* nh, const pak::Dims& dims, unsigned flags, int32_t p) {
        NeighborWalker* w = createWalker(nh, dims.data(), int32_t(dims.size()), flags);
        Hits hits = walk(w, p);
        freeWalker(w);
        return hits;
    }
    ql::CallScope scope_;
    // Set by tests that provoke errors: an abandoned call never reaches its free functions, so
    // blocks may remain and TearDown must not count them as a leak.
    bool expectBlocksLeft_ = false;
};

// Expected errors are written as identifier, a bar, then message, the form errorOf returns, so one
// string comparison pins both parts.
const std::string INVALID_SCALAR =
    "Images:neighborhood:invalidScalarDomain|If DOMAIN is a scalar, it must be 0, 1, 4, 6, 8, 18, or 26.";
const std::string INVALID_DOMAIN = "Images:neighborhood:invalidDomain|DOMAIN can contain only 0s and 1s.";
const std::string NOT_REAL_DOUBLE =
    "Images:neighborhood:domainMustBeRealDoubleArray|DOMAIN must be a real double array.";
const std::string UNSUPPORTED = "Images:neighborhood:unsupportedDataType|Unsupported data type.";
const double NaN = std::numeric_limits<double>::quiet_NaN();

// ---- masks and centre rules

struct MaskCase {
    const char* name;
    pak::Dims dims;
    // Values in column-major order: the first subscript runs fastest, and the expected offsets
    // come in that same order.
    std::vector<double> mask;
    int rule;
    Vectors expected;
};

// Each offset is a nonzero element's subscripts minus the centre's. For the 1x4 mask {1, 0, 1, 1}
// the nonzeros are in columns 0, 2 and 3; with CENTER_LAST the centre is column 3, giving -3, -1
// and 0. The two middle rules differ only for even sizes: in a 2x2 mask the low centre is (0, 0)
// and the high one (1, 1).
TEST_F(NeighborhoodTest, MaskOffsetsFollowStorageOrderAndCentreRule) {
    const std::vector<MaskCase> cases = {
        {"row of three, middle low", {1, 3}, {1, 1, 1}, CENTER_MIDDLE_LOW, {{0, -1}, {0, 0}, {0, 1}}},
        {"2x2 middle low", {2, 2}, {1, 1, 1, 1}, CENTER_MIDDLE_LOW, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
        {"2x2 middle high", {2, 2}, {1, 1, 1, 1}, CENTER_MIDDLE_HIGH, {{-1, -1}, {0, -1}, {-1, 0}, {0, 0}}},
        {"row of four, first", {1, 4}, {1, 0, 1, 1}, CENTER_FIRST, {{0, 0}, {0, 2}, {0, 3}}},
        {"row of four, last", {1, 4}, {1, 0, 1, 1}, CENTER_LAST, {{0, -3}, {0, -1}, {0, 0}}},
        {"unknown rule acts as first", {1, 4}, {1, 0, 1, 1}, 99, {{0, 0}, {0, 2}, {0, 3}}},
        {"zero centre is left out", {3, 1}, {1, 0, 1}, CENTER_MIDDLE_LOW, {{-1, 0}, {1, 0}}},
        {"3-D mask", {1, 2, 2}, {0, 1, 1, 0}, CENTER_MIDDLE_LOW, {{0, 1, 0}, {0, 0, 1}}},
        {"all-zero mask", {3, 3}, std::vector<double>(9, 0.0), CENTER_MIDDLE_LOW, {}},
        {"scalar 1", {1, 1}, {1}, CENTER_MIDDLE_LOW, {{0, 0}}},
        {"scalar 0", {1, 1}, {0}, CENTER_MIDDLE_LOW, {}},
        {"empty mask", {0, 3}, {}, CENTER_MIDDLE_LOW, {}},
    };
    for (const MaskCase& c : cases) {
        SCOPED_TRACE(c.name);
        pak::ArrayPtr domain = pak::makeArray<double>(c.dims, c.mask);
        Neighborhood* nh = neighborhoodFromDomain(domain.get(), c.rule);
        // The dimension count comes from the mask even when no element is nonzero, so an empty
        // list still has a defined row width.
        EXPECT_EQ(nh->numDims, int32_t(c.dims.size()));
        EXPECT_EQ(vectorsOf(nh), c.expected);
        freeNeighborhood(nh);
    }
}

TEST_F(NeighborhoodTest, MasksOfEveryNonzeroClassAgree) {
    // NaN and negative values are nonzero; negative zero is zero.
    const std::vector<double> pattern = {1, 0, -0.0, 3, 0, NaN};
    // Elements 0, 3 and 5 are nonzero, at (0, 0), (0, 1) and (2, 1). Taking away the centre (1, 0)
    // gives these three rows.
    const Vectors expected = {{-1, 0}, {-1, 1}, {1, 1}};  // centre (1, 0) of a 3x2 mask
    EXPECT_EQ(fromDomain(pak::makeArray<double>({3, 2}, pattern).get()), expected);
    EXPECT_EQ(fromDomain(pak::makeArray<float>({3, 2}, {1, 0, -0.0f, 3, 0, NAN}).get()), expected);
    EXPECT_EQ(fromDomain(pak::makeLogical({3, 2}, {1, 0, 0, 1, 0, 1}).get()), expected);
    EXPECT_EQ(fromDomain(pak::makeArray<int8_t>({3, 2}, {-1, 0, 0, 1, 0, 5}).get()), expected);
    EXPECT_EQ(fromDomain(pak::makeArray<uint8_t>({3, 2}, {200, 0, 0, 1, 0, 5}).get()), expected);
    EXPECT_EQ(fromDomain(pak::makeArray<int16_t>({3, 2}, {-300, 0, 0, 1, 0, 5}).get()), expected);
    // 256 has a zero low byte, and the 32-bit values below have zero low halves, so a test for
    // nonzero that narrowed the element first would lose the first offset.
    EXPECT_EQ(fromDomain(pak::makeArray<uint16_t>({3, 2}, {256, 0, 0, 1, 0, 5}).get()), expected);
    EXPECT_EQ(fromDomain(pak::makeArray<int32_t>({3, 2}, {1 << 20, 0, 0, -1, 0, 5}).get()), expected);
    EXPECT_EQ(fromDomain(pak::makeArray<uint32_t>({3, 2}, {65536, 0, 0, 1, 0, 5}).get()), expected);
}

TEST_F(NeighborhoodTest, CountNonzerosPerClass) {
    EXPECT_EQ(countNonzeros(pak::makeArray<double>({1, 5}, {0, -0.0, NaN, -2, 0.5}).get()), 3);
    // The test for nonzero has no tolerance: 1e-30f counts although it is tiny, while -0.0f does
    // not.
    EXPECT_EQ(countNonzeros(pak::makeArray<float>({1, 3}, {-0.0f, 1e-30f, 0}).get()), 1);
    EXPECT_EQ(countNonzeros(pak::makeLogical({2, 2}, {1, 0, 1, 1}).get()), 3);
    EXPECT_EQ(countNonzeros(pak::makeArray<int16_t>({1, 3}, {256, 0, -1}).get()), 2);
    // Only the top bit is set here, so the element must be compared with zero at full width and
    // not as a signed number greater than zero.
    EXPECT_EQ(countNonzeros(pak::makeArray<uint32_t>({1, 3}, {0, 0x80000000u, 0}).get()), 1);
    EXPECT_EQ(countNonzeros(pak::makeArray<double>({0, 0}).get()), 0);
    EXPECT_EQ(errorOf([] { countNonzeros(pak::makeArray<int64_t>({1, 2}, {1, 0}).get()); }), UNSUPPORTED);
    EXPECT_EQ(errorOf([] { countNonzeros(pak::makeString("ab").get()); }), UNSUPPORTED);
}

TEST_F(NeighborhoodTest, UnsupportedMaskClassesAreRefused) {
    expectBlocksLeft_ = true;  // an error abandons the call; the scope reclaims the rest
    // An initializer list would copy its elements; emplace_back moves each array in, and the
    // lambda lets the finished vector be const.
    const std::vector<std::pair<const char*, pak::ArrayPtr>> domains = [] {
        std::vector<std::pair<const char*, pak::ArrayPtr>> d;
        d.emplace_back("char mask", pak::makeString("ab"));
        // Scalars are listed beside masks because they take another path. A value such as 1 or 0
        // would be acceptable as a double, so the class has to be refused before the value counts.
        d.emplace_back("char scalar 1", pak::makeNumeric(qlCHAR_CLASS, {1, 1}));
        d.emplace_back("int64 mask", pak::makeArray<int64_t>({1, 3}, {1, 1, 1}));
        d.emplace_back("int64 scalar 1", pak::makeArray<int64_t>({1, 1}, {1}));
        d.emplace_back("uint64 scalar 0", pak::makeArray<uint64_t>({1, 1}, {0}));
        d.emplace_back("cell", pak::makeCell({}));
        return d;
    }();
    for (const auto& [name, domain] : domains) {
        SCOPED_TRACE(name);
        EXPECT_EQ(errorOf([&] { neighborhoodFromDomain(domain.get(), CENTER_MIDDLE_LOW); }), UNSUPPORTED);
    }
}

// ---- connectivities and the full neighbourhood

// {-1,0,1}^d in column-major order (first component fastest) with at most L nonzeros.
Vectors blockVectors(int32_t d, int L) {
    Vectors out;
    std::vector<int32_t> v(d, -1);
    // There are 3^d vectors, and v holds the current one. For d = 2 they run (-1, -1), (0, -1),
    // (1, -1), (-1, 0) and so on. For d = 0 the loop runs once and yields a single empty vector.
    for (int32_t count = 0; count < int32_t(std::pow(3, d)); ++count) {
        int nonzero = 0;
        for (int32_t c : v) nonzero += c != 0;
        // The limit L is what tells connectivities apart: in three dimensions L = 1, 2 and 3 keep
        // 7, 19 and 27 vectors, the centre included.
        if (nonzero <= L) out.push_back(v);
        for (int32_t k = 0; k < d; ++k) {  // odometer, first component fastest
            // A component that is still at most 1 ends the step; otherwise it wraps to -1 and the
            // next one is advanced.
            if (++v[k] <= 1) break;
            v[k] = -1;
        }
    }
    return out;
}

TEST_F(NeighborhoodTest, ConnectivityScalarsGiveTheirLists) {
    EXPECT_EQ(fromDomain(pak::makeScalar(4).get()), (Vectors{{0, -1}, {-1, 0}, {0, 0}, {1, 0}, {0, 1}}));
    EXPECT_EQ(fromDomain(pak::makeScalar(6).get()),
              (Vectors{{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}));
    // Each row gives the connectivity, its dimension count, and how many components of an offset
    // may be nonzero. For instance 18 lets two of three differ, which leaves out just the eight
    // corners of the 3x3x3 block.
    const struct {
        int conn;
        int32_t dims;
        int L;
    } table[] = {{4, 2, 1}, {8, 2, 2}, {6, 3, 1}, {18, 3, 2}, {26, 3, 3}};
    for (const auto& c : table) {
        SCOPED_TRACE(c.conn);
        Vectors v = fromDomain(pak::makeScalar(c.conn).get());
        // The centre belongs to the list, hence one more than the connectivity. Callers that do
        // not want it pass the walker a drop flag.
        EXPECT_EQ(int(v.size()), c.conn + 1);
        EXPECT_EQ(v, blockVectors(c.dims, c.L));
        // The centre rule does not matter for connectivities.
        EXPECT_EQ(fromDomain(pak::makeScalar(c.conn).get(), CENTER_LAST), v);
    }
    // A non-double scalar is read as a number too.
    EXPECT_EQ(fromDomain(pak::makeArray<uint8_t>({1, 1}, {8}).get()), blockVectors(2, 2));
}

// 4.9 becomes connectivity 4. -0.5 truncates to 0, yet it is not the empty neighbourhood: the
// value itself is nonzero, so it acts as a one-element mask and gives the centre alone.
TEST_F(NeighborhoodTest, ScalarsAreTruncatedTowardZero) {
    EXPECT_EQ(fromDomain(pak::makeScalar(4.9).get()), blockVectors(2, 1));
    EXPECT_EQ(fromDomain(pak::makeScalar(-0.5).get()), (Vectors{{0, 0}}));  // nonzero mask of one
}

TEST_F(NeighborhoodTest, ScalarsWithoutANeighbourhoodAreRefused) {
    expectBlocksLeft_ = true;
    // The last three values cannot be converted to an integer, which C++ leaves undefined, so they
    // must be refused and not truncated as 4.9 is. -4 shows that the sign is not ignored.
    for (double v : {2.0, 3.0, -4.0, 27.0, 1e20, NaN, std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(v);
        EXPECT_EQ(errorOf([&] { neighborhoodFromDomain(pak::makeScalar(v).get(), CENTER_MIDDLE_LOW); }),
                  INVALID_SCALAR);
    }
    // Asking for a connectivity directly must end in the same error as passing the number as a
    // DOMAIN.
    EXPECT_EQ(errorOf([] { connectivityNeighborhood(10); }), INVALID_SCALAR);
}

TEST_F(NeighborhoodTest, FullNeighborhoodIsTheWholeBlockInColumnMajorOrder) {
    // Zero dimensions is a valid request: the block then has 3^0 = 1 member, a vector without
    // components.
    for (int32_t d = 0; d <= 4; ++d) {
        SCOPED_TRACE(d);
        Neighborhood* nh = fullNeighborhood(d);
        EXPECT_EQ(nh->numDims, d);
        EXPECT_EQ(vectorsOf(nh), blockVectors(d, d));
        freeNeighborhood(nh);
    }
}

// The mask's nonzeros are (0, 0), (1, 0) and (1, 2), and its centre is (0, 1), so the offsets
// start as (0, -1), (1, -1), (1, 1). Only the signs change. Row i still belongs to mask element i,
// so the reflected list is generally no longer in storage order.
TEST_F(NeighborhoodTest, ReflectionNegatesInPlaceAndKeepsOrder) {
    pak::ArrayPtr domain = pak::makeArray<double>({2, 3}, {1, 1, 0, 0, 0, 1});
    Neighborhood* nh = neighborhoodFromDomain(domain.get(), CENTER_MIDDLE_LOW);
    reflectNeighborhood(nh);
    EXPECT_EQ(vectorsOf(nh), (Vectors{{0, 1}, {-1, 1}, {-1, -1}}));
    freeNeighborhood(nh);
}

// ---- DOMAIN validation

TEST_F(NeighborhoodTest, ValidateDomainReportsTheFirstFailingRule) {
    expectBlocksLeft_ = true;
    // Several inputs break more than one rule, and the expected text fixes which is reported. The
    // complex scalar 2 and the sparse logical array both fail on class, before the scalar value or
    // the sparsity is looked at.
    std::vector<std::pair<pak::ArrayPtr, std::string>> cases;
    cases.emplace_back(pak::makeLogical({1, 1}, {1}), NOT_REAL_DOUBLE);
    cases.emplace_back(pak::makeArray<float>({1, 1}, {4}), NOT_REAL_DOUBLE);
    cases.emplace_back(pak::makeComplex<double>({1, 1}, {2}, {0}), NOT_REAL_DOUBLE);
    cases.emplace_back(pak::makeSparse(3, 3, qlLOGICAL_CLASS), NOT_REAL_DOUBLE);
    cases.emplace_back(pak::makeSparse(3, 3), "Images:neighborhood:domainMustBeNonsparse|DOMAIN must not be sparse.");
    cases.emplace_back(pak::makeScalar(2), INVALID_SCALAR);
    cases.emplace_back(pak::makeScalar(NaN), INVALID_SCALAR);
    // Validation is stricter than neighborhoodFromDomain: 4.5 is refused here, whereas that
    // function would truncate it to 4.
    cases.emplace_back(pak::makeScalar(4.5), INVALID_SCALAR);
    cases.emplace_back(pak::makeArray<double>({1, 2}, {1, 2}), INVALID_DOMAIN);
    cases.emplace_back(pak::makeArray<double>({1, 2}, {0, NaN}), INVALID_DOMAIN);
    cases.emplace_back(pak::makeArray<double>({2, 2}, {1, 0, 1, -1}), INVALID_DOMAIN);
    for (double ok : {0.0, 1.0, 4.0, 6.0, 8.0, 18.0, 26.0}) cases.emplace_back(pak::makeScalar(ok), "no error");
    cases.emplace_back(pak::makeArray<double>({0, 0}), "no error");
    // Negative zero compares equal to 0, so it is an allowed mask value.
    cases.emplace_back(pak::makeArray<double>({2, 1, 2}, {1, 0, -0.0, 1}), "no error");
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(errorOf([&] { validateDomain(cases[i].first.get()); }), cases[i].second);
    }
}

// ---- scan side

// Sign of the last nonzero component, straight from the definition of scan order.
int expectedSign(const std::vector<int32_t>& v) {
    // The index is unsigned, so it is tested before it is decremented; an empty vector skips the
    // loop and gives 0. The last component decides because later dimensions have the larger
    // strides in column-major order.
    for (size_t k = v.size(); k-- > 0;)
        if (v[k] != 0) return v[k] < 0 ? -1 : 1;
    return 0;
}

// The value reads the offset as digits in base 2m + 1, where m is its largest absolute component.
// For (2, -1) the base is 5, so 2 - 5 = -3; for (1, -1, 1) it is 3. In this base the earlier
// digits together can never outweigh a later one, so the sign tells whether the neighbour comes
// before or after the centre.
TEST_F(NeighborhoodTest, ScanSideValuesAndSigns) {
    const std::vector<std::pair<std::vector<int32_t>, int32_t>> values = {
        {{0, 0}, 0}, {{1, 0}, 1}, {{0, 1}, 3}, {{-1, -1}, -4}, {{2, -1}, -3}, {{1, -1, 1}, 1 - 3 + 9}, {{}, 0}};
    for (const auto& [v, side] : values) EXPECT_EQ(offsetScanSide(v.data(), int32_t(v.size())), side);

    std::mt19937 rng(7);
    std::uniform_int_distribution<int32_t> comp(-5, 5);
    for (int t = 0; t < 500; ++t) {
        // Lengths cycle through 1 to 4. With components up to 5 the base is at most 11, so these
        // values stay far inside 32 bits.
        std::vector<int32_t> v(1 + t % 4);
        for (auto& c : v) c = comp(rng);
        const int32_t side = offsetScanSide(v.data(), int32_t(v.size()));
        EXPECT_EQ((side > 0) - (side < 0), expectedSign(v));
    }
}

TEST_F(NeighborhoodTest, ScanSideOutOfRangeIsRefused) {
    const std::vector<int32_t> v = {1000, 0, 0, 0, 1};  // 2001^4 does not fit 32 bits
    // Only the identifier and the bar, 34 characters, are compared; the message is left free.
    EXPECT_EQ(errorOf([&] { offsetScanSide(v.data(), 5); }).substr(0, 34), "Images:neighborhood:indexOverflow|");
}

// ---- the walker

// In-bounds neighbours of pixel p in the definition's terms: subscripts, drop flags.
Hits referenceHits(const Vectors& nh, const pak::Dims& image, unsigned flags, int32_t p) {
    // The mask and the image may differ in dimension count. Missing image sizes count as 1 and
    // missing offset components as 0, so an offset that moves along a dimension the image lacks
    // falls outside.
    const size_t d = std::max(image.size(), nh.empty() ? 0 : nh[0].size());
    std::vector<int64_t> size(d, 1), sub(d);
    for (size_t k = 0; k < image.size(); ++k) size[k] = image[k];
    int64_t r = p;
    for (size_t k = 0; k < d; ++k) {
        // Peels off subscripts, first dimension fastest. Pixel 13 of a 3x3x2 image gives 13 % 3 =
        // 1, then 4 % 3 = 1, then 1, that is (1, 1, 1).
        sub[k] = r % size[k];
        r /= size[k];
    }
    Hits hits;
    for (size_t i = 0; i < nh.size(); ++i) {
        std::vector<int32_t> o(nh[i]);
        o.resize(d, 0);
        const int side = expectedSign(o);
        // Flag bit 2 drops neighbours after the centre in scan order, bit 1 those before it, and
        // bit 4 the centre itself.
        if ((flags & 2) && side > 0) continue;
        if ((flags & 1) && side < 0) continue;
        if ((flags & 4) && side == 0) continue;
        int64_t index = 0, stride = 1;
        bool inside = true;
        for (size_t k = 0; k < d; ++k) {
            const int64_t q = sub[k] + o[k];
            inside = inside && q >= 0 && q < size[k];
            // The sum has no meaning once a subscript is out of range; it is used only if every
            // dimension was inside.
            index += q * stride;
            stride *= size[k];
        }
        // The number i is the row in the full list, so dropped or outside neighbours leave gaps
        // and the others are not renumbered.
        if (inside) hits.emplace_back(int32_t(index), int32_t(i));
    }
    return hits;
}

int32_t countOf(const pak::Dims& dims) {
    int32_t count = 1;
    for (int32_t s : dims) count *= s;
    return count;
}

// The neighbourhood of a random mask of 0s and 1s of the given size.
Neighborhood* randomNeighborhood(std::mt19937& rng, const pak::Dims& maskDims) {
    std::vector<double> mask(countOf(maskDims));
    // Taking the generator's raw output keeps the masks the same with every standard library,
    // since the sequence of mt19937 is fixed by the standard.
    for (auto& m : mask) m = rng() % 2;
    pak::ArrayPtr domain = pak::makeArray<double>(maskDims, mask);
    // The mask array is released on return, so the neighbourhood must hold its own offsets.
    return neighborhoodFromDomain(domain.get(), CENTER_MIDDLE_LOW);
}

TEST_F(NeighborhoodTest, WalkerMatchesBruteForceOnRandomImagesAndMasks) {
    std::mt19937 rng(2024);
    const std::vector<pak::Dims> images = {{1, 1}, {1, 7}, {6, 1}, {4, 5}, {3, 4, 2}, {2, 3, 2, 2}, {5, 5}};
    const std::vector<pak::Dims> masks = {{3, 3}, {1, 4}, {2, 2}, {3, 1, 2}, {5, 2}, {2, 2, 2}, {1, 1}};
    for (const pak::Dims& image : images)
        for (const pak::Dims& maskDims : masks) {
            Neighborhood* nh = randomNeighborhood(rng, maskDims);
            const Vectors vectors = vectorsOf(nh);
            const int32_t pixels = countOf(image);
            // All eight combinations are tried, including 3, which leaves at most the centre, and
            // 7, which leaves nothing.
            for (unsigned flags = 0; flags < 8; ++flags) {
                NeighborWalker* w = createWalker(nh, image.data(), int32_t(image.size()), flags);
                for (int32_t p = 0; p < pixels; ++p)
                    ASSERT_EQ(walk(w, p), referenceHits(vectors, image, flags, p))
                        << "image dims " << image.size() << " mask " << maskDims[0] << "x" << maskDims[1] << " flags "
                        << flags << " pixel " << p;
                freeWalker(w);
            }
            freeNeighborhood(nh);
        }
}

TEST_F(NeighborhoodTest, DropFlagsSplitTheEightNeighbours) {
    Neighborhood* nh = connectivityNeighborhood(8);
    // Pixel (1,1) of a 3x3 image is 4; (row, column) offsets map to 4 + row + 3 * column.
    EXPECT_EQ(walkOnce(nh, {3, 3}, 6, 4), (Hits{{0, 0}, {1, 1}, {2, 2}, {3, 3}}));
    // Flags 5 drop the centre and what precedes it. Together with flags 6 above, each of the eight
    // neighbours appears exactly once, which is what lets a scan visit every pair from one side
    // only.
    EXPECT_EQ(walkOnce(nh, {3, 3}, 5, 4), (Hits{{5, 5}, {6, 6}, {7, 7}, {8, 8}}));
    EXPECT_EQ(walkOnce(nh, {3, 3}, 4, 4).size(), 8u);
    EXPECT_EQ(walkOnce(nh, {3, 3}, 0, 4).size(), 9u);
    freeNeighborhood(nh);
}

TEST_F(NeighborhoodTest, BordersHideOutsideNeighbours) {
    Neighborhood* nh = connectivityNeighborhood(8);
    // Pixel (0,1) of a 3x3 image: no neighbour with row offset -1.
    EXPECT_EQ(walkOnce(nh, {3, 3}, 0, 3), (Hits{{0, 1}, {1, 2}, {3, 4}, {4, 5}, {6, 7}, {7, 8}}));
    // On a single pixel only the centre, number 4 of the list, is inside; dropping it as well
    // leaves an empty walk.
    EXPECT_EQ(walkOnce(nh, {1, 1}, 0, 0), (Hits{{0, 4}}));
    EXPECT_TRUE(walkOnce(nh, {1, 1}, 4, 0).empty());
    freeNeighborhood(nh);

    pak::ArrayPtr zero = pak::makeScalar(0);
    Neighborhood* none = neighborhoodFromDomain(zero.get(), CENTER_MIDDLE_LOW);
    EXPECT_TRUE(walkOnce(none, {3, 3}, 0, 4).empty());
    freeNeighborhood(none);
}

TEST_F(NeighborhoodTest, DimensionCountsOfMaskAndImageMeet) {
    // A 3-D connectivity on a 2-D image: only offsets with third component 0 remain.
    Neighborhood* six = connectivityNeighborhood(6);
    // Numbers 0 and 6 step along the third dimension and disappear; the rest keep their numbers 1
    // to 5.
    EXPECT_EQ(walkOnce(six, {3, 3}, 0, 4), (Hits{{1, 1}, {3, 2}, {4, 3}, {5, 4}, {7, 5}}));
    freeNeighborhood(six);
    // A 2-D mask on a 3-D image stays within the plane: pixel (1,1,1) of 3x3x2 is 13.
    Neighborhood* four = connectivityNeighborhood(4);
    EXPECT_EQ(walkOnce(four, {3, 3, 2}, 0, 13), (Hits{{10, 0}, {12, 1}, {13, 2}, {14, 3}, {16, 4}}));
    freeNeighborhood(four);
}

TEST_F(NeighborhoodTest, MoveToRestartsAnUnfinishedWalk) {
    Neighborhood* nh = connectivityNeighborhood(4);
    const pak::Dims dims = {3, 3};
    NeighborWalker* w = createWalker(nh, dims.data(), 2, 0);
    freeNeighborhood(nh);  // the walker keeps its own copies
    int32_t index = -1;
    walkerMoveTo(w, 4);
    ASSERT_TRUE(walkerNextNeighbor(w, &index));
    EXPECT_EQ(index, 1);
    // The neighbour number is optional: it can be omitted, as above, or passed as null.
    ASSERT_TRUE(walkerNextNeighbor(w, &index, nullptr));
    EXPECT_EQ(index, 3);
    // Pixel 4 still had three neighbours to report. None of them may leak into this walk, which
    // starts from the head of the list for corner pixel 0.
    EXPECT_EQ(walk(w, 0), (Hits{{0, 2}, {1, 3}, {3, 4}}));
    EXPECT_EQ(walk(w, 4).size(), 5u);
    freeWalker(w);
}

// ---- failures

TEST_F(NeighborhoodTest, EveryFailedAllocationEndsTheCall) {
    expectBlocksLeft_ = true;
    const pak::Dims dims = {4, 4, 2};
    pak::ArrayPtr conn = pak::makeScalar(26);
    int failures = 0;
    // Each round lets n allocations through before refusing, so every allocation in the sequence
    // gets its turn to fail. The loop ends at the first n large enough for the whole sequence to
    // succeed.
    for (int64_t n = 0;; ++n) {
        ql::CallScope inner;  // reclaims what an abandoned attempt still held
        ql::failAllocationsAfter(n);
        const std::string error = errorOf([&] {
            Neighborhood* nh = neighborhoodFromDomain(conn.get(), CENTER_MIDDLE_LOW);
            NeighborWalker* w = createWalker(nh, dims.data(), 3, 4);
            freeNeighborhood(nh);
            freeWalker(w);
        });
        // Refusals are switched off before anything else, so the next round starts with a clean
        // hook.
        ql::failAllocationsAfter(-1);
        if (error == "no error") break;
        ++failures;
        EXPECT_EQ(error, "Images:neighborhood:outOfMemory|Out of memory.") << n;
    }
    // Without this, a hook that never refused anything would end the loop at n = 0 and pass
    // unnoticed.
    EXPECT_GE(failures, 1);
}

// Everything a walk needs is taken when the walker (or a line record) is made: with every
// allocation refused afterwards, walking every pixel and every line still succeeds.
TEST_F(NeighborhoodTest, WalkingAllocatesNothingPerPixel) {
    const pak::Dims dims = {5, 4, 3};
    pak::ArrayPtr conn = pak::makeScalar(26);
    Neighborhood* nh = neighborhoodFromDomain(conn.get(), CENTER_MIDDLE_LOW);
    NeighborWalker* w = createWalker(nh, dims.data(), 3, 0);
    NeighborLine* line = createNeighborLine(w);
    int64_t visits = 0;
    // From here the very first allocation is refused. walk() itself grows a std::vector, so the
    // test relies on the hook reaching the unit's own allocations and not those of the standard
    // library.
    ql::failAllocationsAfter(0);
    const std::string error = errorOf([&] {
        for (int32_t p = 0; p < 60; ++p) visits += int64_t(walk(w, p).size());
        for (int32_t j = 0; j < walkerLineCount(w); ++j) {
            walkerLineAt(w, j, line);
            visits += line->count;
        }
    });
    ql::failAllocationsAfter(-1);
    EXPECT_EQ(error, "no error");
    // Each of the 60 pixels reports at least its centre, as no flag drops it, so a larger sum
    // shows that the walks and lines really delivered neighbours.
    EXPECT_GT(visits, 60);
    freeNeighborLine(line);
    freeWalker(w);
    freeNeighborhood(nh);
}

// A line lists the neighbours inside in every dimension but the first, in list order, and the
// run of first subscripts where all of them are inside; each pixel of the line then has
// exactly the walker's neighbours.
TEST_F(NeighborhoodTest, LinesAgreeWithTheWalker) {
    std::mt19937 rng(11);
    const std::vector<pak::Dims> images = {{1, 1}, {7, 1}, {1, 6}, {6, 5}, {4, 3, 2}, {3, 2, 2, 2}, {2, 5}};
    // The 9x1 mask is longer than the first dimension of every image here. With offsets -4 and 4
    // both present on a line of 7, no pixel has all neighbours inside, so the interior run must be
    // empty.
    const std::vector<pak::Dims> masks = {{3, 3}, {5, 1}, {1, 4}, {2, 2, 2}, {9, 1}, {3, 1, 1, 3}};
    for (const pak::Dims& image : images)
        for (const pak::Dims& maskDims : masks)
            for (unsigned flags : {0u, 5u, 6u}) {
                Neighborhood* nh = randomNeighborhood(rng, maskDims);
                NeighborWalker* w = createWalker(nh, image.data(), int32_t(image.size()), flags);
                NeighborLine* line = createNeighborLine(w);
                // There is one line for each combination of the later subscripts: a 4x3x2 image
                // has 6 lines of 4 pixels, and line j starts at pixel 4 * j.
                ASSERT_EQ(walkerLineCount(w) * image[0], countOf(image));
                for (int32_t j = 0; j < walkerLineCount(w); ++j) {
                    walkerLineAt(w, j, line);
                    ASSERT_EQ(line->first, j * image[0]);
                    for (int32_t x = 0; x < line->length; ++x) {
                        Hits fromLine;
                        bool allInside = true;
                        for (int32_t k = 0; k < line->count; ++k) {
                            const bool inside = lineNeighborInside(line, k, x);
                            allInside = allInside && inside;
                            // The linear offset is relative to the pixel, and which maps the
                            // line's entry k back to the row in the neighbourhood's list, so the
                            // hits compare directly with the walker's.
                            if (inside) fromLine.emplace_back(line->first + x + line->linearOffsets[k], line->which[k]);
                        }
                        // The run is half-open. If a line lists no neighbours, every pixel counts
                        // as having all of them inside, so the run must then cover the whole line.
                        const bool inRun = x >= line->interiorBegin && x < line->interiorEnd;
                        ASSERT_EQ(fromLine, walk(w, line->first + x)) << "line " << j << " pixel " << x;
                        ASSERT_EQ(inRun, allInside) << "line " << j << " pixel " << x;
                    }
                }
                freeNeighborLine(line);
                freeWalker(w);
                freeNeighborhood(nh);
            }
}

TEST_F(NeighborhoodTest, SizesBeyondTheIndexRangeAreRefused) {
    expectBlocksLeft_ = true;
    const std::string overflow = "Images:neighborhood:indexOverflow";
    // 3^20 is 3486784401, above the largest 32-bit signed count, so the request must fail before a
    // list of that size is built.
    EXPECT_EQ(errorOf([] { fullNeighborhood(20); }).substr(0, overflow.size()), overflow);
    Neighborhood* nh = connectivityNeighborhood(4);
    const pak::Dims huge = {65536, 65536, 0};  // empty, but its strides leave 32 bits
    EXPECT_EQ(errorOf([&] { createWalker(nh, huge.data(), 3, 0); }).substr(0, overflow.size()), overflow);
    freeNeighborhood(nh);
}

}  // namespace
