#include "WideLine.h"

#include <algorithm>
#include <cmath>

namespace doodle {

namespace {

std::int64_t awayFromZero(double v) { return static_cast<std::int64_t>(v > 0 ? std::ceil(v) : std::floor(v)); }
std::int64_t nearest(double v) { return static_cast<std::int64_t>(std::floor(v + 0.5)); }

// The smallest whole number not below t * dx / dy, for dy > 0: guessed in floating point,
// then made exact, in 64 bits where the products fit (short lines), else in 128 (t * dx
// reaches 2^64 for lines across the int range); far quicker than dividing.
template <class Wide>
std::int64_t exactCeiling(std::int64_t guess, std::int64_t t, std::int64_t dx, std::int64_t dy) {
    const Wide n = Wide(t) * dx;
    while (Wide(guess) * dy < n) ++guess;
    while (Wide(guess - 1) * dy >= n) --guess;
    return guess;
}

std::int64_t ceilOfQuotient(std::int64_t t, std::int64_t dx, std::int64_t dy, double slope) {
    const double v = double(t) * slope;
    std::int64_t guess = static_cast<std::int64_t>(v);
    guess += double(guess) < v;
    constexpr std::int64_t small = std::int64_t{1} << 30;
    if (t < small && t > -small && dx < small && dx > -small && dy < small)
        return exactCeiling<std::int64_t>(guess, t, dx, dy);
    return exactCeiling<__int128>(guess, t, dx, dy);
}

}  // namespace

PenShape::PenShape(std::int64_t width) : width_(width) {
    if (width <= largestWalkedEllipse) quarter_ = quarterEllipse(width, width);
}

const PenShape& penShape(std::int64_t width) {
    // A free-hand stroke draws many short lines with one pen: its shape is made once.
    thread_local PenShape shape(1);
    if (shape.width() != width) shape = PenShape(width);
    return shape;
}

WideLine::WideLine(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1, std::int64_t width)
    : end_(penShape(width)) {
    build(x0, y0, x1, y1, width);
}

WideLine::WideLine(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1, const PenShape& end)
    : end_(end) {
    build(x0, y0, x1, y1, end.width());
}

void WideLine::build(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1, std::int64_t width) {
    x0_ = x0, y0_ = y0, x1_ = x1, y1_ = y1, width_ = width;
    // The body's sides lie half the width either side of the line, on whole pixels: the side
    // towards the right (or, for a level line, downwards) is rounded away from the line, the
    // other to the nearest, as the Windows canvas places them.
    if (x0 == x1 && y0 == y1) {  // the pen's shape alone
        body_[0] = body_[1] = body_[2] = body_[3] = {x0, y0};
        rows_ = {y0 - width / 2, y0 - width / 2 + width};
        return;
    }
    const float dx = float(x1 - x0), dy = float(y1 - y0), length = std::hypot(dx, dy);
    double px = double(-dy / length) * (width / 2.0), py = double(dx / length) * (width / 2.0);
    if (px < 0 || (px == 0 && py < 0)) px = -px, py = -py;
    const Corner out{awayFromZero(px), awayFromZero(py)}, in{nearest(-px), nearest(-py)};
    body_[0] = {x0 + out.x, y0 + out.y};
    body_[1] = {x1 + out.x, y1 + out.y};
    body_[2] = {x1 + in.x, y1 + in.y};
    body_[3] = {x0 + in.x, y0 + in.y};
    edgeCount_ = 0;
    for (int i = 0; i < 4; ++i) {
        Corner a = body_[i], b = body_[(i + 1) % 4];
        if (a.y == b.y) continue;
        if (a.y > b.y) std::swap(a, b);
        edges_[edgeCount_++] = {a.y, b.y, a.x, b.x - a.x, double(b.x - a.x) / double(b.y - a.y)};
    }
    const std::int64_t up = width / 2;
    std::int64_t top = std::min(y0, y1) - up, bottom = std::max(y0, y1) - up + width;
    for (const Corner& c : body_) top = std::min(top, c.y), bottom = std::max(bottom, c.y + 1);
    rows_ = {top, bottom};
}

Span WideLine::endRow(std::int64_t cx, std::int64_t cy, std::int64_t y) const {
    // The pen's shape covers [c - width / 2, c - width / 2 + width) both ways.
    const std::int64_t left = cx - width_ / 2, j = y - (cy - width_ / 2);
    if (j < 0 || j >= width_) return {};
    const std::int64_t outer = end_.outer(j);
    return {left + outer, left + width_ - outer};
}

Span WideLine::bodyRow(std::int64_t y) const {
    // The pixel centres on row y inside the body, its right edges excluded: from the first
    // whole x at or past the left crossing to the first at or past the right one.
    bool any = false;
    std::int64_t lo = 0, hi = 0;
    for (int i = 0; i < edgeCount_; ++i) {
        const Edge& e = edges_[i];
        if (y < e.top || y >= e.bottom) continue;
        const std::int64_t x = e.x + ceilOfQuotient(y - e.top, e.dx, e.bottom - e.top, e.slope);
        lo = any ? std::min(lo, x) : x;
        hi = any ? std::max(hi, x) : x;
        any = true;
    }
    return any ? Span{lo, hi} : Span{};
}

RowSpans WideLine::row(std::int64_t y) const { return joined(bodyRow(y), y); }

RowSpans WideLine::joined(Span body, std::int64_t y) const {
    RowSpans spans;
    Span pieces[3] = {endRow(x0_, y0_, y), endRow(x1_, y1_, y), body};
    if (pieces[0].isEmpty() && pieces[1].isEmpty()) {  // most rows: the body alone
        if (!body.isEmpty()) spans.parts[spans.count++] = body;
        return spans;
    }
    // In order of their beginnings (three pieces: a few swaps), then joined where they meet.
    const auto order = [](Span& a, Span& b) {
        if (b.begin < a.begin) std::swap(a, b);
    };
    order(pieces[0], pieces[1]);
    order(pieces[1], pieces[2]);
    order(pieces[0], pieces[1]);
    for (const Span& piece : pieces) {
        if (piece.isEmpty()) continue;
        Span* last = spans.count > 0 ? &spans.parts[spans.count - 1] : nullptr;
        if (last && piece.begin <= last->end) last->end = std::max(last->end, piece.end);
        else spans.parts[spans.count++] = piece;
    }
    return spans;
}

void WideLine::EdgeWalk::start(const Edge& e, std::int64_t y) {
    // ceil(t dx / dy) = floor((t dx + dy - 1) / dy): a quotient and a remainder in [0, dy).
    dy = e.bottom - e.top;
    const std::int64_t t = y - e.top;
    const std::int64_t q = ceilOfQuotient(t, e.dx, dy, e.slope);
    x = e.x + q;
    remainder = static_cast<std::int64_t>(__int128(t) * e.dx + dy - 1 - __int128(q) * dy);
    step = e.dx / dy - (e.dx % dy < 0);
    stepRemainder = e.dx - step * dy;
}

}  // namespace doodle
