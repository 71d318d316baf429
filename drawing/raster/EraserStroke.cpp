#include "EraserStroke.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

namespace doodle {

namespace {
// The pointer's positions from one point to the next, one step of at most a pixel each way.
std::vector<Point> stepsBetween(Point from, Point to) {
    const std::int64_t dx = std::int64_t{to.x} - from.x, dy = std::int64_t{to.y} - from.y;
    const std::int64_t n = std::max(std::abs(dx), std::abs(dy));
    std::vector<Point> steps;
    steps.reserve(static_cast<std::size_t>(n + 1));
    const auto along = [n](int start, std::int64_t d, std::int64_t i) {
        // Rounded to the nearest pixel, halves away from the start.
        const std::int64_t scaled = 2 * d * i + (d >= 0 ? n : -n);
        return static_cast<int>(start + (n == 0 ? 0 : scaled / (2 * n)));
    };
    for (std::int64_t i = 0; i <= n; ++i) steps.push_back({along(from.x, dx, i), along(from.y, dy, i)});
    return steps;
}
}  // namespace

void eraseAlong(Canvas& canvas, Point from, Point to, int side, Colour colour, int height) {
    const std::vector<Point> steps = stepsBetween(from, to);
    const int offset = side / 2;
    // Each row of the stroke covers the squares of the steps whose rows reach it; the steps run
    // one way in x, so those squares join into one run from the leftmost to the rightmost.
    const auto [low, high] =
        std::minmax_element(steps.begin(), steps.end(), [](Point a, Point b) { return a.y < b.y; });
    const std::int64_t top = std::max<std::int64_t>(std::int64_t{low->y} - offset, 0);
    const std::int64_t bottom = std::min<std::int64_t>(std::int64_t{high->y} - offset + side, height);
    if (bottom <= top) return;
    constexpr int none = std::numeric_limits<int>::max();
    std::vector<std::pair<int, int>> rows(static_cast<std::size_t>(bottom - top),
                                          {none, std::numeric_limits<int>::min()});
    for (const Point p : steps)
        for (std::int64_t y = std::max(std::int64_t{p.y} - offset, top);
             y < std::min(std::int64_t{p.y} - offset + side, bottom); ++y) {
            auto& [left, right] = rows[static_cast<std::size_t>(y - top)];
            left = std::min(left, p.x), right = std::max(right, p.x);
        }
    const Brush brush = canvas.brush();
    canvas.setBrush({colour, BrushStyle::bsSolid});
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].first == none) continue;
        const std::int64_t y = top + std::int64_t(i);
        canvas.fillRect({rows[i].first - offset, int(y), rows[i].second - offset + side, int(y) + 1});
    }
    canvas.setBrush(brush);
}

}  // namespace doodle
