// The outline of a rounded figure drawn with a pen wider than one pixel, as the Windows canvas
// strokes it: the wide line from each pixel of the one-pixel outline to the next, all round.
// Those lines are the pen's shape at every outline pixel and, for each diagonal step, the few
// pixels its body adds beyond its two ends. The pen's shapes together are found row by row as
// two spans, without visiting each outline pixel: the figure grown by the pen on each side, with
// the part of the inside the pen does not reach left out.
#pragma once

#include "FigureRows.h"
#include "RasterSpans.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace doodle {

class WideOutline {
public:
    // Whether the box can be stroked: rounded, with a walked corner, and a pen no wider than
    // the widest walked ellipse (its shape is kept row by row; a wider pen covers everything
    // within 65536 pixels of the outline, and the figure grown and shrunk by it serves).
    static bool strokes(const RoundedBox& box, std::int64_t width);

    // Only rows within `rows` are built, and only columns within `columns` are exact: a span
    // reaching past them may end short, one pixel beyond them.
    WideOutline(const RoundedBox& box, std::int64_t width, Span rows, Span columns);

    Span rows() const { return rows_; }
    // The spans of row y in order; at most maxSpans of them.
    static constexpr int maxSpans = 8;
    int spanCount(std::int64_t y) const { return counts_[std::size_t(y - rows_.begin)]; }
    Span span(std::int64_t y, int i) const {
        const Piece& piece = spans_[std::size_t(y - rows_.begin) * maxSpans + std::size_t(i)];
        return {piece.begin, piece.end};
    }

private:
    template <class Value>
    void addPenShapes(const RoundedBox& box, std::int64_t width, Span columns);
    void addStepCorners(const RoundedBox& box, std::int64_t width);
    void add(std::int64_t y, Span span);
    // Appends a span to row y, apart from and after the row's others.
    void put(std::int64_t y, Span span) {
        spans_[std::size_t(y - rows_.begin) * maxSpans + std::size_t(counts_[std::size_t(y - rows_.begin)]++)] = {
            span.begin, span.end};
    }

    // A span with no initial value: rows of room for them are made without being written.
    struct Piece {
        std::int64_t begin, end;
    };
    Span rows_;
    std::unique_ptr<Piece[]> spans_;
    std::vector<int> counts_;
    // Rows the pen's shapes cover across all the columns: nothing can be added to them.
    std::int64_t coveredRows_ = 0;
};

}  // namespace doodle
