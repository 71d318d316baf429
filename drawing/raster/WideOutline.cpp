#include "WideOutline.h"

#include "WideLine.h"

#include <algorithm>
#include <limits>

namespace doodle {

namespace {

// Where a figure row's outline pixels lie, the pen's reach from them being the same on each
// row: the left run [left, leftInner] and the right run [rightInner, right], inclusive. A row
// that is all outline (the top and bottom ones) is both runs at once.
struct OutlineRow {
    std::int64_t left, leftInner, rightInner, right;
    bool empty;
};

OutlineRow outlineRow(const RoundedBox& box, std::int64_t y) {
    const RoundedBox::RowParts parts = box.rowParts(y);
    const Span row = parts.row, inside = parts.inside.intersected(row);
    if (row.isEmpty()) return {0, 0, 0, 0, true};
    if (inside.isEmpty()) return {row.begin, row.end - 1, row.begin, row.end - 1, false};
    return {row.begin, inside.begin - 1, inside.end, row.end - 1, false};
}

// The pixels a diagonal step's wide line paints beyond the pen's shapes at its two ends (only
// ever a few, where the body's corners are rounded outwards), relative to the step's start.
struct StepCorner {
    std::int64_t dy;
    Span span;
};

// Parts of `span` outside a and b.
void addOutside(Span span, Span a, Span b, std::int64_t dy, std::vector<StepCorner>& out) {
    if (b.begin < a.begin) std::swap(a, b);
    for (const Span cover : {a, b}) {
        if (cover.isEmpty()) continue;
        if (span.begin < cover.begin) out.push_back({dy, {span.begin, std::min(span.end, cover.begin)}});
        span.begin = std::max(span.begin, cover.end);
    }
    if (!span.isEmpty()) out.push_back({dy, span});
}

std::vector<StepCorner> stepCorners(int dx, int dy, const PenShape& shape) {
    const WideLine step(0, 0, dx, dy, shape), start(0, 0, 0, 0, shape), end(dx, dy, dx, dy, shape);
    std::vector<StepCorner> corners;
    const Span rows = step.rows();
    for (std::int64_t y = rows.begin; y < rows.end; ++y) {
        const RowSpans s = step.row(y), a = start.row(y), b = end.row(y);
        for (int i = 0; i < s.count; ++i)
            addOutside(s.parts[i], a.count ? a.parts[0] : Span{}, b.count ? b.parts[0] : Span{}, y, corners);
    }
    return corners;
}

// The step corners of the four diagonal directions, index (dx > 0) + 2 (dy > 0), for the last
// width asked: a rubber band draws figure after figure with one pen.
const std::vector<StepCorner>* stepCornersFor(std::int64_t width) {
    thread_local std::int64_t madeFor = -1;
    thread_local std::vector<StepCorner> corners[4];
    if (madeFor != width) {
        const PenShape& shape = penShape(width);
        for (int d = 0; d < 4; ++d) corners[d] = stepCorners(d & 1 ? 1 : -1, d & 2 ? 1 : -1, shape);
        madeFor = width;
    }
    return corners;
}

// Row reductions run over whole blocks of this many values, the arrays padded at both ends
// with values that lose every comparison, so a block may run past the rows asked for.
constexpr std::size_t lanes = 8;

// The outline rows of a run of figure rows, relative to a column origin, an empty row made
// to lose every comparison; each field in an array of its own so that a row's reductions run
// over plain arrays.
template <class Value>
struct OutlineRows {
    static constexpr Value far = std::numeric_limits<Value>::max() / 4;
    std::int64_t first = 0, count = 0;
    std::vector<Value> left, leftInner, rightInner, right;
    // +1 where each run reaches no less far out than the run above it (the top corners), -1
    // where no less far out than the run below (the bottom ones), 0 where neither holds.
    int widening = 0;

    OutlineRows(const RoundedBox& box, Span rows, std::int64_t origin, int expected)
        : first(rows.begin), count(std::max<std::int64_t>(rows.length(), 0)) {
        const std::size_t size = std::size_t(count) + 2 * lanes;
        left.assign(size, far), leftInner.assign(size, -far), rightInner.assign(size, far), right.assign(size, -far);
        for (std::int64_t y = rows.begin; y < rows.end; ++y) {
            const OutlineRow r = outlineRow(box, y);
            if (r.empty) continue;
            const std::size_t i = at(y);
            left[i] = Value(r.left - origin), leftInner[i] = Value(r.leftInner - origin);
            rightInner[i] = Value(r.rightInner - origin), right[i] = Value(r.right - origin);
        }
        bool holds = true;
        for (std::int64_t y = rows.begin + 1; holds && y < rows.end; ++y) {
            const std::size_t outer = at(expected > 0 ? y : y - 1), inner = at(expected > 0 ? y - 1 : y);
            holds = left[outer] <= left[inner] && leftInner[outer] <= leftInner[inner] &&
                    rightInner[outer] >= rightInner[inner] && right[outer] >= right[inner];
        }
        widening = holds ? expected : 0;
    }
    Span rows() const { return {first, first + count}; }
    std::size_t at(std::int64_t y) const { return lanes + std::size_t(y - first); }
};

// How far the pen reaches left and right of its centre on each of its rows, the rows in
// reverse order: figure rows and the pen rows they put on one picture row then run the same way.
template <class Value>
struct PenReach {
    std::int64_t width, half;
    // Each row no narrower than the one further from the middle: the walk that makes the
    // pen's shape only ever moves outwards from its middle row to its edge.
    std::vector<Value> left, right;

    explicit PenReach(std::int64_t width) : width(width), half(width / 2) {
        const PenShape& shape = penShape(width);
        constexpr Value far = OutlineRows<Value>::far;
        left.assign(std::size_t(width) + 2 * lanes, far), right.assign(std::size_t(width) + 2 * lanes, -far);
        for (std::int64_t j = 0; j < width; ++j) {
            const std::int64_t outer = shape.outer(j);
            left[row(j)] = Value(-half + outer);
            right[row(j)] = Value(-half + width - 1 - outer);
        }
    }
    // Figure rows whose pen reaches picture row y.
    Span sources(std::int64_t y) const { return {y - (width - 1 - half), y + half + 1}; }
    // Where pen row j is kept.
    std::size_t row(std::int64_t j) const { return lanes + std::size_t(width - 1 - j); }
    // Where the pen row is kept that figure row yFrom puts on picture row y.
    std::size_t index(std::int64_t y, std::int64_t yFrom) const { return row(y - yFrom + half); }
};

// The pen's shapes on one picture row: the left runs' shapes join into [left, leftInner],
// the right runs' into [rightInner, right].
template <class Value>
struct Reach {
    static constexpr Value far = OutlineRows<Value>::far;
    Value left = far, leftInner = -far, rightInner = far, right = -far;

    void take(Value l, Value li, Value ri, Value r) {
        left = std::min(left, l), leftInner = std::max(leftInner, li);
        rightInner = std::min(rightInner, ri), right = std::max(right, r);
    }
    void take(const Reach& other) { take(other.left, other.leftInner, other.rightInner, other.right); }
    // One figure row's outline with the pen row at `penIndex` round it.
    Reach movedBy(const PenReach<Value>& pen, std::size_t penIndex) const {
        const Value pl = pen.left[penIndex], pr = pen.right[penIndex];
        Reach moved;
        moved.take(Value(left + pl), Value(leftInner + pr), Value(rightInner + pl), Value(right + pr));
        return moved;
    }
    // Over the figure rows `from` of `rows`, picture row y: the outer ends, then the inner ones.
    void takeOuter(const OutlineRows<Value>& rows, Span from, const PenReach<Value>& pen, std::int64_t y) {
        if (from.isEmpty()) return;
        const std::size_t i = rows.at(from.begin), p = pen.index(y, from.begin);
        reduce(&rows.left[i], &rows.right[i], &pen.left[p], &pen.right[p], std::size_t(from.length()), left, right);
    }
    void takeInner(const OutlineRows<Value>& rows, Span from, const PenReach<Value>& pen, std::int64_t y) {
        if (from.isEmpty()) return;
        const std::size_t i = rows.at(from.begin), p = pen.index(y, from.begin);
        reduce(&rows.rightInner[i], &rows.leftInner[i], &pen.left[p], &pen.right[p], std::size_t(from.length()),
               rightInner, leftInner);
    }

private:
    // least = min(least, starts + penLeft), most = max(most, ends + penRight), over whole
    // blocks (the padding makes the extra values lose): a plain loop, which the compiler makes
    // vector code of, with no odd values left over for it to do one by one.
    static void reduce(const Value* starts, const Value* ends, const Value* penLeft, const Value* penRight,
                       std::size_t count, Value& least, Value& most) {
        const std::size_t blocks = (count + lanes - 1) / lanes * lanes;
        Value a = least, b = most;
        for (std::size_t i = 0; i < blocks; ++i) {
            a = std::min<Value>(a, Value(starts[i] + penLeft[i]));
            b = std::max<Value>(b, Value(ends[i] + penRight[i]));
        }
        least = a, most = b;
    }
};

}  // namespace

bool WideOutline::strokes(const RoundedBox& box, std::int64_t width) {
    return box.isRounded() && box.cornerWidth() <= largestWalkedEllipse && box.cornerHeight() <= largestWalkedEllipse &&
           width <= largestWalkedEllipse;
}

WideOutline::WideOutline(const RoundedBox& box, std::int64_t width, Span rows, Span columns) {
    // The pen's shapes reach half the width up and the rest down; a step's corners one more.
    rows_ = Span{box.top() - width / 2 - 2, box.bottom() + (width - width / 2) + 2}.intersected(rows);
    if (rows_.isEmpty()) return;
    spans_ = std::make_unique_for_overwrite<Piece[]>(std::size_t(rows_.length()) * maxSpans);
    counts_.assign(std::size_t(rows_.length()), 0);
    // Every value is a column relative to the box's left edge: 16 bits hold them for figures
    // on pictures of ordinary size (and make the row reductions twice as wide), 32 for any
    // figure on a picture, 64 for figures far off it. A value and a pen reach together stay
    // well inside a quarter of the type, where the stand-in for "no row" lies.
    const auto within = [&](int bits) {
        const std::int64_t limit = std::int64_t{1} << (bits - 5);
        const auto fits = [&](std::int64_t v) { return v > -limit && v < limit; };
        return fits(box.right() - box.left()) && fits(width) && fits(columns.begin - box.left()) &&
               fits(columns.end - box.left());
    };
    if (within(16)) addPenShapes<std::int16_t>(box, width, columns);
    else if (within(32)) addPenShapes<std::int32_t>(box, width, columns);
    else addPenShapes<std::int64_t>(box, width, columns);
    addStepCorners(box, width);
}

template <class Value>
void WideOutline::addPenShapes(const RoundedBox& box, std::int64_t width, Span columns) {
    const std::int64_t origin = box.left();
    const PenReach<Value> pen(width);
    // The curved rows at the top and bottom, as far as the pen reaches rows_ from them; the
    // straight rows between them all have the same outline.
    const std::int64_t curved = (box.cornerHeight() + 1) / 2;
    const std::int64_t straightTop = std::min(box.top() + curved, box.bottom());
    const std::int64_t straightBottom = std::max(box.bottom() - curved, straightTop);
    const Span reached = {pen.sources(rows_.begin).begin, pen.sources(rows_.end - 1).end};
    const OutlineRows<Value> upper(box, Span{box.top(), straightTop}.intersected(reached), origin, 1);
    const OutlineRows<Value> lower(box, Span{straightBottom, box.bottom()}.intersected(reached), origin, -1);
    const Span straight{straightTop, straightBottom};
    const OutlineRow side = outlineRow(box, straightTop);
    // Past the columns nothing shows: a span reaching one beyond them is as good as any longer.
    const Value first = Value(columns.begin - 1 - origin), last = Value(columns.end - origin);
    const std::int64_t penMiddle = (width - 1) / 2;
    // Only a pen reaching past both sides of the columns can cover a whole row of them.
    const bool mayCoverRows = box.left() - width < columns.begin && box.right() + width > columns.end;
    const auto outlineAt = [&](std::int64_t y) {
        Reach<Value> row;
        for (const OutlineRows<Value>* part : {&upper, &lower})
            if (y >= part->rows().begin && y < part->rows().end) {
                const std::size_t i = part->at(y);
                row.take(part->left[i], part->leftInner[i], part->rightInner[i], part->right[i]);
                return row;
            }
        row.take(Value(side.left - origin), Value(side.leftInner - origin), Value(side.rightInner - origin),
                 Value(side.right - origin));
        return row;
    };
    for (std::int64_t y = rows_.begin; y < rows_.end; ++y) {
        const Span from = pen.sources(y).intersected(box.rows());
        if (from.isEmpty()) continue;
        // Most rows of a wide pen are settled by the figure row nearest them alone: it reaches
        // past the columns on both sides and leaves no gap between the sides.
        if (mayCoverRows) {
            const std::int64_t nearest = std::clamp(y, from.begin, from.end - 1);
            const Reach<Value> guess = outlineAt(nearest).movedBy(pen, pen.index(y, nearest));
            if (guess.left <= first && guess.right >= last && guess.leftInner + 1 >= guess.rightInner) {
                put(y, {origin + first, origin + last + 1});
                ++coveredRows_;
                continue;
            }
        }
        Reach<Value> reach;
        for (const OutlineRows<Value>* part : {&upper, &lower}) {
            const Span rows = from.intersected(part->rows());
            if (rows.isEmpty()) continue;
            if (part->widening == 0) {
                reach.takeOuter(*part, rows, pen, y);
                reach.takeInner(*part, rows, pen, y);
                continue;
            }
            // Where the runs widen towards the middle and the pen towards its own, a row
            // further from y on the far side is beaten by its neighbour on both counts: the
            // outer ends come from y and the rows towards the middle, the inner ends from y
            // and the rows towards the figure's edge.
            const Span fromY{std::min(y, rows.end - 1), rows.end};
            const Span upToY{rows.begin, std::max(y + 1, rows.begin) + 1};
            const bool top = part->widening > 0;
            reach.takeOuter(*part, rows.intersected(top ? fromY : upToY), pen, y);
            reach.takeInner(*part, rows.intersected(top ? upToY : fromY), pen, y);
        }
        const Span sides = from.intersected(straight);
        if (!sides.isEmpty()) {
            // The straight rows all have one outline: only the pen's widest row among those
            // they put here counts, the one nearest its middle.
            const std::int64_t nearJ = y - (sides.end - 1) + pen.half, farJ = y - sides.begin + pen.half;
            reach.take(outlineAt(sides.begin).movedBy(pen, pen.row(std::clamp(penMiddle, nearJ, farJ))));
        }
        if (reach.left > reach.right) continue;
        const auto clip = [&](Value v) { return std::clamp(v, first, last); };
        const std::int64_t l = clip(reach.left), li = clip(reach.leftInner), ri = clip(reach.rightInner),
                           r = clip(reach.right);
        if (ri <= li + 1) {
            put(y, {origin + l, origin + r + 1});
        } else {
            put(y, {origin + l, origin + li + 1});
            put(y, {origin + ri, origin + r + 1});
        }
    }
}

void WideOutline::addStepCorners(const RoundedBox& box, std::int64_t width) {
    if (coveredRows_ == rows_.length()) return;
    const std::vector<StepCorner>* corners = stepCornersFor(width);
    const auto addCorners = [&](std::int64_t x, std::int64_t y, int dx, int dy) {
        // Step corners lie within the pen's rows round the step.
        if (y + width + 2 < rows_.begin || y - width - 2 >= rows_.end) return;
        for (const StepCorner& c : corners[(dx > 0) + 2 * (dy > 0)]) {
            const std::int64_t row = y + c.dy;
            if (row >= rows_.begin && row < rows_.end) add(row, {x + c.span.begin, x + c.span.end});
        }
    };
    // The outline steps diagonally only from one corner row to the next, where the next row's
    // first pixel is one column beyond this row's last; the four corners are mirror images.
    const std::vector<QuarterRow>& corner = box.corner();
    const std::int64_t right = box.right() - 1, bottom = box.bottom() - 1;
    for (std::size_t k = 1; k < corner.size(); ++k) {
        if (corner[k].isEmpty() || corner[k - 1].outer != corner[k].inner + 1) continue;
        const std::int64_t in = corner[k].inner, down = std::int64_t(k);
        addCorners(box.left() + in, box.top() + down, 1, -1);
        addCorners(right - in, box.top() + down, -1, -1);
        addCorners(box.left() + in, bottom - down, 1, 1);
        addCorners(right - in, bottom - down, -1, 1);
    }
}

void WideOutline::add(std::int64_t y, Span span) {
    Piece* row = &spans_[std::size_t(y - rows_.begin) * maxSpans];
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
    // The spans after the merged ones move to just after it: right for a new span, left else.
    if (removed == 0) std::copy_backward(row + last, row + count, row + count + 1);
    else std::copy(row + last, row + count, row + first + 1);
    row[first] = {span.begin, span.end};
    count -= removed - 1;
}

}  // namespace doodle
