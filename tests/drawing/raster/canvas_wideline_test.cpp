// Wide lines row by row: walking the body's edges from row to row (the quick way the canvas
// draws them) gives exactly the rows found one at a time, for lines of every direction, near
// the picture and across the whole int range.
#include "WideLine.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <vector>

namespace doodle {
namespace {

TEST(WideLine, WalkedRowsAreTheRowsFoundOneByOne) {
    std::mt19937 rng(7);
    const auto coordinate = [&](int round) {
        if (round % 5 == 0) return std::int64_t(std::uniform_int_distribution<int>(INT_MIN, INT_MAX)(rng));
        return std::int64_t(std::uniform_int_distribution<int>(-60, 60)(rng));
    };
    for (int round = 0; round < 400; ++round) {
        const std::int64_t x0 = coordinate(round), y0 = coordinate(round), x1 = coordinate(round),
                           y1 = coordinate(round);
        const std::int64_t width = std::uniform_int_distribution<int>(2, round % 7 == 0 ? 300 : 24)(rng);
        SCOPED_TRACE(::testing::Message() << x0 << "," << y0 << " - " << x1 << "," << y1 << " width " << width);
        const WideLine line(x0, y0, x1, y1, width);
        // Rows near where the line starts and near the middle of its own rows.
        const std::int64_t middle = line.rows().begin / 2 + line.rows().end / 2;
        for (Span rows : {Span{y0 - 40, y0 + 40}, Span{middle - 30, middle + 30}}) {
            int visited = 0;
            line.forEachRow(rows, [&](std::int64_t y, const RowSpans& walked) {
                const RowSpans found = line.row(y);
                ASSERT_EQ(walked.count, found.count) << "row " << y;
                for (int i = 0; i < found.count; ++i) {
                    EXPECT_EQ(walked.parts[i].begin, found.parts[i].begin) << "row " << y;
                    EXPECT_EQ(walked.parts[i].end, found.parts[i].end) << "row " << y;
                }
                ++visited;
            });
            EXPECT_EQ(visited, rows.intersected(line.rows()).isEmpty() ? 0 : rows.intersected(line.rows()).length());
        }
    }
}

}  // namespace
}  // namespace doodle
