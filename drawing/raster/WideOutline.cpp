#include "WideOutline.h"

#include "WideLine.h"

#include <algorithm>

namespace doodle {

namespace {

struct Vertex {
    std::int64_t x, y;
};

// The one-pixel outline's pixels in order round the figure, anticlockwise from the middle row
// of the top-right corner; a straight side is the step from one corner's last pixel to the
// next corner's first.
std::vector<Vertex> outlinePath(const RoundedBox& box, const std::vector<QuarterRow>& corner) {
    // The top-right corner from its middle row up, each row from the outer pixel inwards.
    std::vector<Vertex> quarter;  // (distance from the right edge, distance from the top)
    for (std::size_t k = corner.size(); k-- > 0;)
        for (std::int64_t d = corner[k].outer; d <= corner[k].inner; ++d) quarter.push_back({d, std::int64_t(k)});
    std::vector<Vertex> path;
    path.reserve(quarter.size() * 4);
    const std::int64_t right = box.right() - 1, bottom = box.bottom() - 1;
    for (auto v = quarter.begin(); v != quarter.end(); ++v) path.push_back({right - v->x, box.top() + v->y});
    for (auto v = quarter.rbegin(); v != quarter.rend(); ++v) path.push_back({box.left() + v->x, box.top() + v->y});
    for (auto v = quarter.begin(); v != quarter.end(); ++v) path.push_back({box.left() + v->x, bottom - v->y});
    for (auto v = quarter.rbegin(); v != quarter.rend(); ++v) path.push_back({right - v->x, bottom - v->y});
    return path;
}

}  // namespace

bool WideOutline::strokes(const RoundedBox& box, std::int64_t width) {
    return box.isRounded() && width <= widestStroked && box.cornerWidth() <= largestWalkedEllipse &&
           box.cornerHeight() <= largestWalkedEllipse;
}

WideOutline::WideOutline(const RoundedBox& box, std::int64_t width, Span rows) {
    const std::vector<QuarterRow> corner = quarterEllipse(box.cornerWidth(), box.cornerHeight());
    rows_ = Span{box.top() - width, box.bottom() + width}.intersected(rows);
    if (rows_.isEmpty()) return;
    spans_.assign(std::size_t(rows_.length()) * maxSpans, Span{});
    counts_.assign(std::size_t(rows_.length()), 0);
    const std::vector<Vertex> path = outlinePath(box, corner);
    const std::vector<QuarterRow>& end = penShape(width);
    // Most steps go to a neighbouring pixel: their strokes are made once, at the origin, and moved.
    std::vector<std::vector<RowSpans>> unitStrokes(9);
    std::int64_t unitTop = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const WideLine line(0, 0, dx, dy, width, end);
            unitTop = -(width / 2) - 1;
            std::vector<RowSpans>& stroke = unitStrokes[std::size_t((dy + 1) * 3 + dx + 1)];
            for (std::int64_t y = unitTop; y < unitTop + width + 2; ++y) stroke.push_back(line.row(y));
        }
    for (std::size_t i = 0; i < path.size(); ++i) {
        const Vertex a = path[i], b = path[(i + 1) % path.size()];
        if (std::max(a.y, b.y) + width < rows_.begin || std::min(a.y, b.y) - width >= rows_.end) continue;
        const std::int64_t dx = b.x - a.x, dy = b.y - a.y;
        if (dx >= -1 && dx <= 1 && dy >= -1 && dy <= 1) {
            const std::vector<RowSpans>& stroke = unitStrokes[std::size_t((dy + 1) * 3 + dx + 1)];
            for (std::size_t j = 0; j < stroke.size(); ++j) {
                const std::int64_t y = a.y + unitTop + std::int64_t(j);
                if (y < rows_.begin || y >= rows_.end) continue;
                for (int s = 0; s < stroke[j].count; ++s)
                    add(y, {stroke[j].parts[s].begin + a.x, stroke[j].parts[s].end + a.x});
            }
            continue;
        }
        const WideLine line(a.x, a.y, b.x, b.y, width, end);
        const Span lineRows = line.rows().intersected(rows_);
        for (std::int64_t y = lineRows.begin; y < lineRows.end; ++y) {
            const RowSpans spans = line.row(y);
            for (int s = 0; s < spans.count; ++s) add(y, spans.parts[s]);
        }
    }
}

void WideOutline::add(std::int64_t y, Span span) {
    Span* row = &spans_[std::size_t(y - rows_.begin) * maxSpans];
    int& count = counts_[std::size_t(y - rows_.begin)];
    // Merge with every span it overlaps or touches, keeping the row in order.
    int first = 0;
    while (first < count && row[first].end < span.begin) ++first;
    int last = first;
    while (last < count && row[last].begin <= span.end) {
        span = {std::min(span.begin, row[last].begin), std::max(span.end, row[last].end)};
        ++last;
    }
    const int removed = last - first;
    if (removed == 0 && count == maxSpans) {
        // No room for another piece (never seen on a convex figure): join it to its neighbour.
        const int neighbour = std::min(first, count - 1);
        row[neighbour] = {std::min(span.begin, row[neighbour].begin), std::max(span.end, row[neighbour].end)};
        return;
    }
    std::copy(row + last, row + count, row + first + 1);
    row[first] = span;
    count -= removed - 1;
}

}  // namespace doodle
