#include "WideOutline.h"

#include "WideLine.h"

#include <algorithm>

namespace doodle {

namespace {

using Vertex = WideOutline::Vertex;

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
    std::vector<UnitStroke> strokes(9);
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) strokes[std::size_t((dy + 1) * 3 + dx + 1)] = UnitStroke(dx, dy, width, end);
    for (std::size_t i = 0; i < path.size();) {
        const Vertex a = path[i], b = path[(i + 1) % path.size()];
        const std::int64_t dx = b.x - a.x, dy = b.y - a.y;
        if (dx < -1 || dx > 1 || dy < -1 || dy > 1) {  // a straight side of a rounded rectangle
            if (std::max(a.y, b.y) + width < rows_.begin || std::min(a.y, b.y) - width >= rows_.end) {
                ++i;
                continue;
            }
            const WideLine line(a.x, a.y, b.x, b.y, width, end);
            line.forEachRow(rows_, [&](std::int64_t y, const RowSpans& spans) {
                for (int s = 0; s < spans.count; ++s) add(y, spans.parts[s]);
            });
            ++i;
            continue;
        }
        // The run of equal steps from here on.
        std::size_t steps = 1;
        while (i + steps < path.size()) {
            const Vertex c = path[i + steps], d = path[(i + steps + 1) % path.size()];
            if (d.x - c.x != dx || d.y - c.y != dy) break;
            ++steps;
        }
        addRun(a, dx, dy, std::int64_t(steps), strokes[std::size_t((dy + 1) * 3 + dx + 1)]);
        i += steps;
    }
}

WideOutline::UnitStroke::UnitStroke(int dx, int dy, std::int64_t width, const std::vector<QuarterRow>& end)
    : dx(dx), dy(dy), top(-(width / 2) - 1) {
    const WideLine line(0, 0, dx, dy, width, end);
    for (std::int64_t y = top; y < top + width + 2; ++y) rows.push_back(line.row(y));
    for (std::size_t j = 0; j < rows.size(); ++j) {
        single = single && rows[j].count <= 1;
        if (rows[j].count == 1 && rows[j].parts[0].length() > rows[std::size_t(widest)].parts[0].length())
            widest = std::int64_t(j);
    }
    // A vertical step's rows, each inside the next towards the widest: a run of such steps
    // covers on each row the widest of the rows that reach it.
    const auto inside = [](const RowSpans& a, const RowSpans& b) {
        return a.count == 0 || (b.count == 1 && b.parts[0].begin <= a.parts[0].begin && a.parts[0].end <= b.parts[0].end);
    };
    nested = single;
    for (std::size_t j = 0; nested && j + 1 < rows.size(); ++j)
        nested = std::int64_t(j) < widest ? inside(rows[j], rows[j + 1]) : inside(rows[j + 1], rows[j]);
}

void WideOutline::addRun(Vertex a, std::int64_t dx, std::int64_t dy, std::int64_t steps, const UnitStroke& stroke) {
    const std::int64_t count = std::int64_t(stroke.rows.size());
    const std::int64_t last = steps - 1;
    if (dy == 0 && stroke.single) {  // level: each row of the stroke, drawn out along the run
        const std::int64_t from = a.x + std::min<std::int64_t>(0, last * dx), to = a.x + std::max<std::int64_t>(0, last * dx);
        for (std::int64_t j = 0; j < count; ++j) {
            const std::int64_t y = a.y + stroke.top + j;
            const RowSpans& row = stroke.rows[std::size_t(j)];
            if (row.count == 1 && y >= rows_.begin && y < rows_.end) add(y, {row.parts[0].begin + from, row.parts[0].end + to});
        }
        return;
    }
    if (dx == 0 && stroke.nested) {  // upright: each row takes the widest stroke row reaching it
        const std::int64_t first = a.y + stroke.top + std::min<std::int64_t>(0, last * dy);
        const std::int64_t end = a.y + stroke.top + count + std::max<std::int64_t>(0, last * dy);
        for (std::int64_t y = std::max(first, rows_.begin); y < std::min(end, rows_.end); ++y) {
            // The stroke rows reaching y: offsets y - (a.y + i dy) - top for i in [0, steps).
            const std::int64_t o0 = y - a.y - stroke.top, o1 = o0 - last * dy;
            const std::int64_t lo = std::max<std::int64_t>(std::min(o0, o1), 0), hi = std::min(std::max(o0, o1), count - 1);
            const RowSpans& row = stroke.rows[std::size_t(std::clamp(stroke.widest, lo, hi))];
            if (row.count == 1) add(y, {row.parts[0].begin + a.x, row.parts[0].end + a.x});
        }
        return;
    }
    for (std::int64_t i = 0; i < steps; ++i) {
        const std::int64_t x = a.x + i * dx, y0 = a.y + i * dy + stroke.top;
        if (y0 + count <= rows_.begin || y0 >= rows_.end) continue;
        for (std::int64_t j = 0; j < count; ++j) {
            const std::int64_t y = y0 + j;
            if (y < rows_.begin || y >= rows_.end) continue;
            const RowSpans& row = stroke.rows[std::size_t(j)];
            for (int s = 0; s < row.count; ++s) add(y, {row.parts[s].begin + x, row.parts[s].end + x});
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
