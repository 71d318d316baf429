// The pixels of the canvas's figures, row by row: every figure here is convex, so each row
// of it is one span, and a figure is drawn by painting those spans.
#pragma once

#include "RasterSpans.h"

#include <cstdint>
#include <vector>

namespace doodle {

// One row of the top-left quarter of an integer ellipse: the outline's pixels on that row lie
// in the columns [outer, inner], counted from the ellipse's left edge; outer > inner means the
// row holds no pixel of the ellipse.
struct QuarterRow {
    std::int64_t outer = 0, inner = -1;
    bool isEmpty() const { return outer > inner; }
};

// The rows 0 to (height - 1) / 2 of the top-left quarter of the integer midpoint ellipse
// fitted to a box width x height (corner pixels (0, 0) and (width - 1, height - 1)); the
// other quarters are its mirror images. A box at most 2 wide is all outline.
std::vector<QuarterRow> quarterEllipse(std::int64_t width, std::int64_t height);

// Row y of the exact ellipse inscribed in a box width x height, in the box's own columns
// [0, width): the pixels whose centres lie inside it, at least the centre pixel(s) of a row.
Span exactEllipseRow(std::int64_t width, std::int64_t height, std::int64_t y);

// Largest corner ellipse measured with the integer walk; larger ones (only far beyond any
// picture) take their rows from the exact ellipse, which needs no walk.
inline constexpr std::int64_t largestWalkedEllipse = std::int64_t{1} << 17;

// A box [left, right) x [top, bottom) whose corners are rounded by quarters of an ellipse
// cornerWidth wide and cornerHeight high: a corner of 0 gives a rectangle, corners the size
// of the box give the inscribed ellipse.
class RoundedBox {
public:
    RoundedBox() = default;
    RoundedBox(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom, std::int64_t cornerWidth,
               std::int64_t cornerHeight);

    std::int64_t left() const { return left_; }
    std::int64_t top() const { return top_; }
    std::int64_t right() const { return right_; }
    std::int64_t bottom() const { return bottom_; }
    bool isEmpty() const { return right_ <= left_ || bottom_ <= top_; }
    std::int64_t cornerWidth() const { return cornerWidth_; }
    std::int64_t cornerHeight() const { return cornerHeight_; }
    bool isRounded() const { return cornerWidth_ > 0 && cornerHeight_ > 0; }
    Span rows() const { return {top_, bottom_}; }
    // All pixels of row y, outline and inside.
    Span row(std::int64_t y) const { return rowParts(y).row; }
    // The pixels of row y inside a one-pixel outline.
    Span inside(std::int64_t y) const { return rowParts(y).inside; }
    // Both at once.
    struct RowParts {
        Span row, inside;
    };
    RowParts rowParts(std::int64_t y) const {
        if (isEmpty() || y < top_ || y >= bottom_) return {};
        const QuarterRow corner = cornerRow(y);
        if (corner.isEmpty()) return {};
        const Span row{left_ + corner.outer, right_ - corner.outer};
        // The first and last rows of the figure are all outline; so is a row next to an empty
        // one, which a narrow corner ellipse may leave. (A corner too large to walk has no
        // empty rows: every row of the exact ellipse holds its centre pixels.)
        if (y == top_ || y >= bottom_ - 1) return {row, {}};
        if (emptyCornerRows_ && (cornerRow(y - 1).isEmpty() || cornerRow(y + 1).isEmpty())) return {row, {}};
        return {row, {left_ + corner.inner + 1, right_ - 1 - corner.inner}};
    }
    // Where pixel (x, y) of a rounded figure's one-pixel outline lies along it, counted from
    // the outer pixel of the top-right corner's middle row and on anticlockwise: the top-right
    // corner, the top side, the top-left corner, the left side, and so on round.
    std::int64_t outlineIndex(std::int64_t x, std::int64_t y) const;
    // The top-left quarter of the corner ellipse, quarterEllipse(cornerWidth, cornerHeight);
    // empty for a rectangle or a corner too large to walk.
    const std::vector<QuarterRow>& corner() const { return corner_; }

private:
    // The corner's outline columns on row y, from the left edge; a straight row has {0, 0}.
    QuarterRow cornerRow(std::int64_t y) const {
        if (!isRounded()) return {0, 0};
        // Top corner rows are the corner ellipse's upper quarter, bottom ones its mirror image;
        // the rows between them are straight sides.
        const std::int64_t rowCount = (cornerHeight_ + 1) / 2;
        const std::int64_t fromTop = y - top_, fromBottom = bottom_ - 1 - y;
        const std::int64_t k = fromTop < rowCount ? fromTop : fromBottom < rowCount ? fromBottom : -1;
        if (k < 0) return {0, 0};
        return corner_.empty() ? unwalkedCornerRow(k) : corner_[std::size_t(k)];
    }
    QuarterRow unwalkedCornerRow(std::int64_t k) const;

    std::int64_t left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;
    std::int64_t cornerWidth_ = 0, cornerHeight_ = 0;
    std::vector<QuarterRow> corner_;          // empty for a rectangle or a corner too large to walk
    std::vector<std::int64_t> nearerMiddle_;  // per corner row: the corner's pixels on the rows below it
    bool emptyCornerRows_ = false;            // a narrow corner leaves rows without a pixel
};

}  // namespace doodle
