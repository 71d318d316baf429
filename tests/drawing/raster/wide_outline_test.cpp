// A wide outline, found row by row from the pen's reach, is exactly the wide lines from each
// pixel of the one-pixel outline to the next, drawn one by one: for ellipses and rounded
// rectangles of every shape, pens of every width class, pictures cutting through the figure,
// and figures far across the int range.
#include "WideLine.h"
#include "WideOutline.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <vector>

namespace doodle {
namespace {

struct OutlinePixel {
    std::int64_t x, y;
};

// The one-pixel outline's pixels in order round the figure, anticlockwise from the middle row
// of the top-right corner; a straight side is the step from one corner's last pixel to the
// next corner's first.
std::vector<OutlinePixel> outlinePath(const RoundedBox& box) {
    const std::vector<QuarterRow>& corner = box.corner();
    // The top-right corner from its middle row up, each row from the outer pixel inwards.
    std::vector<OutlinePixel> quarter;  // (distance from the right edge, distance from the top)
    for (std::size_t k = corner.size(); k-- > 0;)
        for (std::int64_t d = corner[k].outer; d <= corner[k].inner; ++d) quarter.push_back({d, std::int64_t(k)});
    std::vector<OutlinePixel> path;
    path.reserve(quarter.size() * 4);
    const std::int64_t right = box.right() - 1, bottom = box.bottom() - 1;
    for (auto v = quarter.begin(); v != quarter.end(); ++v) path.push_back({right - v->x, box.top() + v->y});
    for (auto v = quarter.rbegin(); v != quarter.rend(); ++v) path.push_back({box.left() + v->x, box.top() + v->y});
    for (auto v = quarter.begin(); v != quarter.end(); ++v) path.push_back({box.left() + v->x, bottom - v->y});
    for (auto v = quarter.rbegin(); v != quarter.rend(); ++v) path.push_back({right - v->x, bottom - v->y});
    return path;
}

// The pixels of a window that the step-by-step strokes cover.
std::vector<char> strokedOneByOne(const RoundedBox& box, std::int64_t width, Span rows, Span columns) {
    std::vector<char> covered(std::size_t(rows.length() * columns.length()), 0);
    const std::vector<OutlinePixel> path = outlinePath(box);
    for (std::size_t i = 0; i < path.size(); ++i) {
        const OutlinePixel a = path[i], b = path[(i + 1) % path.size()];
        const WideLine line(a.x, a.y, b.x, b.y, width);
        const Span lineRows = line.rows().intersected(rows);
        for (std::int64_t y = lineRows.begin; y < lineRows.end; ++y) {
            const RowSpans spans = line.row(y);
            for (int s = 0; s < spans.count; ++s) {
                const Span part = spans.parts[s].intersected(columns);
                for (std::int64_t x = part.begin; x < part.end; ++x)
                    covered[std::size_t((y - rows.begin) * columns.length() + (x - columns.begin))] = 1;
            }
        }
    }
    return covered;
}

void expectStrokedOneByOne(const RoundedBox& box, std::int64_t width, Span rows, Span columns) {
    SCOPED_TRACE(::testing::Message() << "box " << box.left() << "," << box.top() << " - " << box.right() << ","
                                      << box.bottom() << " corner " << box.cornerWidth() << " x " << box.cornerHeight()
                                      << " width " << width);
    const std::vector<char> expected = strokedOneByOne(box, width, rows, columns);
    const WideOutline outline(box, width, rows, columns);
    int wrong = 0;
    for (std::int64_t y = rows.begin; y < rows.end; ++y) {
        const bool built = y >= outline.rows().begin && y < outline.rows().end;
        const int count = built ? outline.spanCount(y) : 0;
        for (int i = 1; i < count; ++i) ASSERT_LT(outline.span(y, i - 1).end, outline.span(y, i).begin) << "row " << y;
        int s = 0;
        for (std::int64_t x = columns.begin; x < columns.end; ++x) {
            while (s < count && outline.span(y, s).end <= x) ++s;
            const bool ours = s < count && outline.span(y, s).begin <= x;
            const bool stroked = expected[std::size_t((y - rows.begin) * columns.length() + (x - columns.begin))];
            if (ours != stroked && wrong++ < 5)
                ADD_FAILURE() << "pixel " << x << "," << y << (stroked ? " missing" : " extra");
        }
    }
}

TEST(WideOutline, IsEveryStepStrokedOneByOne) {
    std::mt19937 rng(15);
    const auto between = [&](int lo, int hi) { return std::int64_t(std::uniform_int_distribution<int>(lo, hi)(rng)); };
    for (int round = 0; round < 600; ++round) {
        const std::int64_t w = between(1, round % 4 == 0 ? 90 : 40), h = between(1, round % 4 == 1 ? 90 : 40);
        const std::int64_t left = between(-20, 20), top = between(-20, 20);
        const bool ellipse = round % 3 == 0;
        const RoundedBox box(left, top, left + w, top + h, ellipse ? w : between(1, int(w)),
                             ellipse ? h : between(1, int(h)));
        const std::int64_t width = between(2, round % 5 == 0 ? 120 : 36);
        const Span all{-width - 30, 130 + width};
        // The whole figure, and pictures that cut through it.
        expectStrokedOneByOne(box, width, all, all);
        expectStrokedOneByOne(box, width, {top + h / 2, top + h + width}, {left + w / 3, left + w + 5});
        if (::testing::Test::HasFailure()) return;
    }
}

// Columns are kept in 16, 32 or 64 bits by how far the figure and the picture spread.
TEST(WideOutline, IsEveryStepStrokedOneByOneForFiguresOfAnySize) {
    const std::int64_t top = INT_MAX - 200;
    const RoundedBox wide(-3000, 0, 5000, 90, 60, 44);               // wider than 16 bits hold
    const RoundedBox huge(INT_MIN, top, INT_MAX, top + 90, 60, 44);  // wider than the int range
    for (const std::int64_t width : {2, 9, 30, 77}) {
        for (const RoundedBox& box : {wide, huge}) {
            const Span rows{box.top() - 100, box.top() + 200};
            expectStrokedOneByOne(box, width, rows, {box.left() - 80, box.left() + 120});
            expectStrokedOneByOne(box, width, rows, {box.right() - 120, box.right() + 80});
            expectStrokedOneByOne(box, width, rows, {-50, 50});
        }
    }
}

}  // namespace
}  // namespace doodle
