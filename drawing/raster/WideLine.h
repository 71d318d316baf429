// A line drawn with a pen wider than one pixel, row by row: the pen's own shape at both ends
// (an integer ellipse as wide and high as the pen) joined by a four-cornered body.
#pragma once

#include "FigureRows.h"
#include "RasterSpans.h"

#include <cstdint>
#include <vector>

namespace doodle {

// Up to three disjoint spans of one row, in order.
struct RowSpans {
    Span parts[3];
    int count = 0;
};

// The pen's shape for a width: quarterEllipse(width, width), kept for the last width asked.
const std::vector<QuarterRow>& penShape(std::int64_t width);

class WideLine {
public:
    WideLine(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1, std::int64_t width);
    // The same, with the pen's shape given: quarterEllipse(width, width), which must outlive it.
    WideLine(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1, std::int64_t width,
             const std::vector<QuarterRow>& end);
    WideLine(const WideLine&) = delete;
    WideLine& operator=(const WideLine&) = delete;

    Span rows() const { return rows_; }
    // The row's pixels: the two ends and the body may leave gaps between them on a row.
    RowSpans row(std::int64_t y) const;

private:
    struct Corner {
        std::int64_t x, y;
    };
    void build(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1, std::int64_t width);
    Span endRow(std::int64_t cx, std::int64_t cy, std::int64_t y) const;
    Span bodyRow(std::int64_t y) const;

    std::int64_t x0_ = 0, y0_ = 0, x1_ = 0, y1_ = 0, width_ = 0;
    const std::vector<QuarterRow>& end_;  // the pen's shape, a quarter of it
    struct Edge {
        std::int64_t top, bottom;  // rows [top, bottom) the edge crosses
        std::int64_t x, dx;        // where it starts on row top, and its change to row bottom
        double slope;              // dx / (bottom - top)
    };
    Corner body_[4];
    Edge edges_[4];
    int edgeCount_ = 0;
    Span rows_;
};

}  // namespace doodle
