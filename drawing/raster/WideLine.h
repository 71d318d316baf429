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

class WideLine {
public:
    WideLine(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1, std::int64_t width);
    // The same, with the pen's shape given: quarterEllipse(width, width).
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
    std::vector<QuarterRow> ownEnd_;
    const std::vector<QuarterRow>& end_;  // the pen's shape, a quarter of it
    Corner body_[4];
    Span rows_;
};

}  // namespace doodle
