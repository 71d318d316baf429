// The outline of a rounded figure drawn with a pen wider than one pixel: the wide lines from
// each pixel of the one-pixel outline to the next, round the figure, as the Windows canvas
// strokes it. Built for the rows of the picture only, row by row as a few disjoint spans.
#pragma once

#include "FigureRows.h"
#include "RasterSpans.h"
#include "WideLine.h"

#include <cstdint>
#include <vector>

namespace doodle {

class WideOutline {
public:
    // Up to this pen width the outline is built stroke by stroke; wider pens, whose strokes
    // would cost far more than they paint, take the figure grown and shrunk by the pen.
    static constexpr std::int64_t widestStroked = 16;
    // Whether the box can be stroked: rounded, with a walked corner, and a pen no wider than
    // widestStroked.
    static bool strokes(const RoundedBox& box, std::int64_t width);

    // Only rows within `rows` are built.
    WideOutline(const RoundedBox& box, std::int64_t width, Span rows);

    Span rows() const { return rows_; }
    // The spans of row y in order; at most maxSpans of them.
    static constexpr int maxSpans = 4;
    int spanCount(std::int64_t y) const { return counts_[std::size_t(y - rows_.begin)]; }
    Span span(std::int64_t y, int i) const { return spans_[std::size_t(y - rows_.begin) * maxSpans + std::size_t(i)]; }

    struct Vertex {
        std::int64_t x, y;
    };

private:
    // The stroke of one step to a neighbouring pixel, at the origin, row by row from `top`.
    struct UnitStroke {
        UnitStroke() = default;
        UnitStroke(int dx, int dy, std::int64_t width, const std::vector<QuarterRow>& end);
        int dx = 0, dy = 0;
        std::int64_t top = 0;
        std::vector<RowSpans> rows;
        bool single = true;        // at most one span a row
        bool nested = false;       // each row inside the next towards the widest one
        std::int64_t widest = 0;   // index of the widest row
    };
    // The strokes of `steps` equal steps (dx, dy) from a.
    void addRun(Vertex a, std::int64_t dx, std::int64_t dy, std::int64_t steps, const UnitStroke& stroke);
    void add(std::int64_t y, Span span);

    Span rows_;
    std::vector<Span> spans_;
    std::vector<int> counts_;
};

}  // namespace doodle
