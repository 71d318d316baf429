// A line drawn with a pen wider than one pixel, row by row: the pen's own shape at both ends
// (an integer ellipse as wide and high as the pen) joined by a four-cornered body.
#pragma once

#include "FigureRows.h"
#include "RasterSpans.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace doodle {

// Up to three disjoint spans of one row, in order.
struct RowSpans {
    Span parts[3];
    int count = 0;
};

// The pen's shape, an integer ellipse width x width: quarterEllipse(width, width) for pens up
// to largestWalkedEllipse wide; wider ones (far wider than any picture, which the pen then
// covers) take their rows from the exact ellipse, so no pen needs rows kept for it.
class PenShape {
public:
    explicit PenShape(std::int64_t width);
    std::int64_t width() const { return width_; }
    // Where row j of the pen (0 at its top, width - 1 at its bottom) begins, from its left edge;
    // the row ends as far from the right edge.
    std::int64_t outer(std::int64_t j) const {
        const std::int64_t k = j < (width_ + 1) / 2 ? j : width_ - 1 - j;
        return quarter_.empty() ? exactEllipseRow(width_, width_, k).begin : quarter_[std::size_t(k)].outer;
    }

private:
    std::int64_t width_;
    std::vector<QuarterRow> quarter_;
};

// The pen's shape for a width, kept for the last width asked.
const PenShape& penShape(std::int64_t width);

class WideLine {
public:
    WideLine(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1, std::int64_t width);
    // The same, with the pen's shape given, which must outlive it.
    WideLine(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1, const PenShape& end);
    WideLine(const WideLine&) = delete;
    WideLine& operator=(const WideLine&) = delete;

    Span rows() const { return rows_; }
    // The row's pixels: the two ends and the body may leave gaps between them on a row.
    RowSpans row(std::int64_t y) const;
    // The same as row(y) for every row of `rows` in turn, visit(y, spans), walking the body's
    // edges from row to row instead of finding them afresh on each.
    template <class Visit>
    void forEachRow(Span rows, Visit visit) const;

private:
    struct Corner {
        std::int64_t x, y;
    };
    void build(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1, std::int64_t width);
    Span endRow(std::int64_t cx, std::int64_t cy, std::int64_t y) const;
    Span bodyRow(std::int64_t y) const;
    RowSpans joined(Span body, std::int64_t y) const;

    std::int64_t x0_ = 0, y0_ = 0, x1_ = 0, y1_ = 0, width_ = 0;
    const PenShape& end_;
    struct Edge {
        std::int64_t top, bottom;  // rows [top, bottom) the edge crosses
        std::int64_t x, dx;        // where it starts on row top, and its change to row bottom
        double slope;              // dx / (bottom - top)
    };
    // An edge's crossing, row after row: x = start + ceil(t * dx / dy) kept as a quotient and
    // remainder that each row advances by dx.
    struct EdgeWalk {
        std::int64_t x = 0, remainder = 0, step = 0, stepRemainder = 0, dy = 1;
        void start(const Edge& e, std::int64_t y);
        void advance() {
            x += step;
            remainder += stepRemainder;
            if (remainder >= dy) ++x, remainder -= dy;
        }
    };
    Corner body_[4];
    Edge edges_[4];
    int edgeCount_ = 0;
    Span rows_;
};

template <class Visit>
void WideLine::forEachRow(Span rows, Visit visit) const {
    rows = rows.intersected(rows_);
    EdgeWalk walks[4];
    bool started[4] = {};
    for (std::int64_t y = rows.begin; y < rows.end; ++y) {
        bool any = false;
        std::int64_t lo = 0, hi = 0;
        for (int i = 0; i < edgeCount_; ++i) {
            const Edge& e = edges_[i];
            if (y < e.top || y >= e.bottom) continue;
            if (!started[i]) walks[i].start(e, y), started[i] = true;
            const std::int64_t x = walks[i].x;
            walks[i].advance();
            lo = any ? std::min(lo, x) : x;
            hi = any ? std::max(hi, x) : x;
            any = true;
        }
        visit(y, joined(any ? Span{lo, hi} : Span{}, y));
    }
}

}  // namespace doodle
