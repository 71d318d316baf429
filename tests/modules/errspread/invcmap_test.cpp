// The incremental inverse-map build against an exhaustive nearest-colour search of every cell.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "invcmap.h"
#include "nearest_color_blocks.h"
#include "call_scope.h"
#include "reference.h"

namespace {

enum class Spread { UNIFORM, LATTICE };

struct BuildCase {
    int32_t qm;
    int32_t p;
    int32_t colors;
    Spread spread;
};

// Uniform colours rarely tie; lattice colours sit on a few exact values, with duplicates,
// so cells are often equally near several colours and the lowest number must win.
std::vector<int32_t> randomMap(const BuildCase& c, uint32_t seed) {
    std::mt19937 random(seed);
    const int32_t top = (1 << c.p) - 1;
    std::uniform_int_distribution<int32_t> anyValue(0, top);
    std::uniform_int_distribution<int32_t> latticeStep(0, 4);
    std::vector<int32_t> mapInt(static_cast<size_t>(3 * c.colors));
    for (int32_t& v : mapInt) v = c.spread == Spread::UNIFORM ? anyValue(random) : latticeStep(random) * top / 4;
    return mapInt;
}

std::vector<int32_t> built(const std::vector<int32_t>& mapInt, int32_t colors, int32_t qm, int32_t p) {
    const size_t cells = size_t{1} << (3 * qm);
    std::vector<uint32_t> distances(cells);
    std::vector<int32_t> inverse(cells, -1);
    buildInverseColormap(colors, mapInt.data(), qm, p, distances.data(), inverse.data());
    return inverse;
}

// Index of the first cell where the two maps differ, or -1.
int64_t firstDifference(const std::vector<int32_t>& a, const std::vector<int32_t>& b) {
    for (size_t k = 0; k < a.size(); ++k)
        if (a[k] != b[k]) return static_cast<int64_t>(k);
    return a.size() == b.size() ? -1 : static_cast<int64_t>(a.size());
}

std::vector<BuildCase> buildCases() {
    const int32_t colorCounts[] = {2, 5, 33, 130, 300};
    std::vector<BuildCase> cases;
    int32_t pick = 0;
    for (int32_t qm = 1; qm <= 6; ++qm)
        // p == qm: Qe at or below Qm, one unit per cell; p > qm: wider cells in finer units.
        for (int32_t p : {qm, qm + 1, qm + 4})
            for (Spread spread : {Spread::UNIFORM, Spread::LATTICE})
                cases.push_back({qm, p, colorCounts[pick++ % 5], spread});
    cases.push_back({4, 15, 300, Spread::UNIFORM});  // the finest units served
    cases.push_back({6, 6, 300, Spread::LATTICE});
    cases.push_back({5, 13, 300, Spread::UNIFORM});
    return cases;
}

TEST(InverseColormap, EqualsExhaustiveSearchForRandomMaps) {
    uint32_t seed = 1;
    for (const BuildCase& c : buildCases()) {
        const std::vector<int32_t> mapInt = randomMap(c, seed++);
        const std::vector<int32_t> expected = nearestColorPerCell(mapInt, c.colors, c.qm, c.p);
        const std::vector<int32_t> actual = built(mapInt, c.colors, c.qm, c.p);
        const int64_t at = firstDifference(actual, expected);
        EXPECT_EQ(at, -1) << "qm " << c.qm << ", p " << c.p << ", " << c.colors << " colours, "
                          << (c.spread == Spread::UNIFORM ? "uniform" : "lattice") << ": cell " << at << " is "
                          << actual[static_cast<size_t>(at < 0 ? 0 : at)] << ", nearest "
                          << expected[static_cast<size_t>(at < 0 ? 0 : at)];
    }
}

// The entries found on demand, block by block, are the whole map's, for blocks of one cell up
// to the whole map and regions of one block up to the whole map.
TEST(InverseColormap, EntriesFoundOnDemandEqualTheWholeMap) {
    ql::CallScope scope;
    uint32_t seed = 100;
    for (const BuildCase& c : buildCases()) {
        if (c.qm > 5) continue;  // kept short; the module's own test covers a finer map
        const std::vector<int32_t> mapInt = randomMap(c, ++seed);
        const std::vector<int32_t> whole = built(mapInt, c.colors, c.qm, c.p);
        const int32_t side = 1 << c.qm;
        for (int32_t blockAxisBits : {0, 1, c.qm / 2, c.qm})
            for (int32_t regionAxisBits : {0, 1, blockAxisBits}) {
                NearestColorBlocks blocks(mapInt.data(), c.colors, c.qm, c.p, blockAxisBits, regionAxisBits);
                std::vector<int32_t> found(whole.size());
                // Blocks are first met in a scattered order, as an image meets them.
                for (int32_t k = 0; k < side * side * side; ++k) {
                    const int32_t cell = static_cast<int32_t>((int64_t{k} * 40503) % (side * side * side));
                    found[static_cast<size_t>(cell)] = blocks.at(cell / (side * side), cell / side % side, cell % side);
                }
                ASSERT_EQ(firstDifference(found, whole), -1)
                    << "qm " << c.qm << ", p " << c.p << ", " << c.colors << " colours, block bits " << blockAxisBits
                    << ", region bits " << regionAxisBits;
            }
    }
}

TEST(InverseColormap, DuplicateColoursLeaveEveryCellToTheLowerNumber) {
    // Colours 1 and 3 are the same; 3 must never be chosen, and the map still equals the search.
    const std::vector<int32_t> mapInt = {10, 200, 90, 200, 40, 60, 250, 60, 130, 180, 20, 180};
    const std::vector<int32_t> inverse = built(mapInt, 4, 4, 8);
    EXPECT_EQ(std::count(inverse.begin(), inverse.end(), 3), 0);
    EXPECT_GT(std::count(inverse.begin(), inverse.end(), 1), 0);
    EXPECT_EQ(inverse, nearestColorPerCell(mapInt, 4, 4, 8));
}

TEST(InverseColormap, OneUnitCellsTieBetweenTheTwoCellsBesideAValue) {
    // With cells one unit wide, red value 5 is as near cell 4 (centre 4.5) as cell 5 (5.5):
    // colour 0 at red 5 and colour 1 at red 4 tie for cell 4, and colour 0 takes it.
    const int32_t side = 8;
    std::vector<int32_t> mapInt = {5, 4, 3, 3, 3, 3};
    std::vector<int32_t> inverse = built(mapInt, 2, 3, 3);
    auto cell = [&](int32_t r) { return inverse[static_cast<size_t>((r * side + 3) * side + 3)]; };
    EXPECT_EQ(cell(4), 0);
    EXPECT_EQ(cell(3), 1);
    // Swapping the numbers hands the tie to the other colour.
    mapInt = {4, 5, 3, 3, 3, 3};
    inverse = built(mapInt, 2, 3, 3);
    EXPECT_EQ(cell(4), 0);
    EXPECT_EQ(cell(5), 1);
    EXPECT_EQ(cell(3), 0);
}

}  // namespace
