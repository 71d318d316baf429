#include "FigureRows.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace doodle {

Span ellipseRow(std::int64_t width, std::int64_t height, std::int64_t y) {
    if (width <= 0 || height <= 0 || y < 0 || y >= height) return {};
    const double a = width / 2.0, b = height / 2.0;
    const double dy = (y + 0.5) - b;
    if (std::abs(dy) <= 0.5) return {0, width};
    const double halfWidth = a * std::sqrt(std::max(0.0, 1.0 - (dy / b) * (dy / b)));
    // Pixels lie at whole offsets from the centre for an odd width, at half offsets for an even one.
    const bool even = width % 2 == 0;
    const std::int64_t maxReach = even ? width / 2 - 1 : width / 2;
    const double reach = std::floor(even ? halfWidth - 0.5 : halfWidth);
    const std::int64_t j = std::clamp<std::int64_t>(static_cast<std::int64_t>(std::max(reach, 0.0)), 0, maxReach);
    const std::int64_t centre = width / 2;
    return even ? Span{centre - 1 - j, centre + j + 1} : Span{centre - j, centre + j + 1};
}

Span RoundedBox::row(std::int64_t y) const {
    if (isEmpty() || y < top || y >= bottom) return {};
    const std::int64_t width = right - left, height = bottom - top;
    const std::int64_t cw = std::min(cornerWidth, width), ch = std::min(cornerHeight, height);
    if (cw <= 0 || ch <= 0) return {left, right};
    // Top corner rows map to the corner ellipse's upper half, bottom ones to its lower half;
    // the rows between them are straight sides.
    const std::int64_t k = y - top, cornerRows = ch / 2;
    std::int64_t ellipseY = 0;
    if (k < cornerRows)
        ellipseY = k;
    else if (k >= height - cornerRows)
        ellipseY = k - (height - ch);
    else
        return {left, right};
    const Span e = ellipseRow(cw, ch, ellipseY);
    return {left + e.begin, left + e.end + (width - cw)};
}

RoundedBox RoundedBox::grown(std::int64_t by) const {
    RoundedBox box{left - by, top - by, right + by, bottom + by, cornerWidth, cornerHeight};
    if (cornerWidth > 0 && cornerHeight > 0) {
        box.cornerWidth = std::max<std::int64_t>(cornerWidth + 2 * by, 0);
        box.cornerHeight = std::max<std::int64_t>(cornerHeight + 2 * by, 0);
    }
    return box;
}

Span Capsule::rows() const {
    return {static_cast<std::int64_t>(std::floor(std::min(y0, y1) - radius)),
            static_cast<std::int64_t>(std::ceil(std::max(y0, y1) + radius)) + 1};
}

namespace {

struct Range {
    double lo = std::numeric_limits<double>::infinity();
    double hi = -std::numeric_limits<double>::infinity();
    bool isEmpty() const { return lo > hi; }
    Range intersected(Range o) const { return {std::max(lo, o.lo), std::min(hi, o.hi)}; }
    Range united(Range o) const {
        if (o.isEmpty()) return *this;
        if (isEmpty()) return o;
        return {std::min(lo, o.lo), std::max(hi, o.hi)};
    }
};

constexpr Range everything{-std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};

// The x with lo <= slope * x + offset <= hi.
Range solveBetween(double slope, double offset, double lo, double hi) {
    if (slope == 0) return offset >= lo && offset <= hi ? everything : Range{};
    const double a = (lo - offset) / slope, b = (hi - offset) / slope;
    return {std::min(a, b), std::max(a, b)};
}

Range discRow(double cx, double cy, double radius, double y) {
    const double dy = y - cy;
    if (dy * dy > radius * radius) return {};
    const double h = std::sqrt(radius * radius - dy * dy);
    return {cx - h, cx + h};
}

}  // namespace

Span Capsule::row(std::int64_t y) const {
    const double py = static_cast<double>(y);
    Range covered = discRow(x0, y0, radius, py).united(discRow(x1, y1, radius, py));
    // The band along the segment: projection onto it within its length, distance within radius.
    const double dx = x1 - x0, dy = y1 - y0, length2 = dx * dx + dy * dy;
    if (length2 > 0) {
        const double length = std::sqrt(length2), ry = py - y0;
        const Range along = solveBetween(dx, ry * dy - x0 * dx, 0, length2);
        const Range across = solveBetween(-dy, dx * ry + dy * x0, -radius * length, radius * length);
        covered = covered.united(along.intersected(across));
    }
    if (covered.isEmpty()) return {};
    const Span span{static_cast<std::int64_t>(std::ceil(covered.lo)),
                    static_cast<std::int64_t>(std::floor(covered.hi)) + 1};
    return span;
}

}  // namespace doodle
