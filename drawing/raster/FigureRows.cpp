#include "FigureRows.h"

#include <algorithm>
#include <cmath>

namespace doodle {

Span exactEllipseRow(std::int64_t width, std::int64_t height, std::int64_t y) {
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

std::vector<QuarterRow> quarterEllipse(std::int64_t width, std::int64_t height) {
    const std::int64_t rowCount = (height + 1) / 2;
    if (width <= 2) return std::vector<QuarterRow>(std::size_t(rowCount), QuarterRow{0, 0});
    std::vector<QuarterRow> rows(std::size_t(rowCount), QuarterRow{width, -1});
    // The midpoint walk over the bottom-right quarter, from the middle of the right side
    // towards the bottom, in whole numbers: errors are kept eight times over.
    const std::int64_t a = width - 1, b = height - 1;
    const std::int64_t aStep = 8 * a * a, bStep = 8 * b * b;
    std::int64_t dx = 4 * b * b * (1 - a), dy = 4 * a * a * (1 + b % 2);
    std::int64_t err = dx + dy + a * a * (b % 2);
    for (std::int64_t x = a, y = height / 2; x >= width / 2 && y < height;) {
        // Mirrored into the top-left quarter.
        QuarterRow& row = rows[std::size_t(height - 1 - y)];
        row.outer = std::min(row.outer, a - x);
        row.inner = std::max(row.inner, a - x);
        const std::int64_t e2 = 2 * err;
        if (e2 >= dx) {
            --x;
            dx += bStep;
            err += dx;
        }
        if (e2 <= dy) {
            ++y;
            dy += aStep;
            err += dy;
        }
    }
    return rows;
}

RoundedBox::RoundedBox(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom,
                       std::int64_t cornerWidth, std::int64_t cornerHeight)
    : left_(left),
      top_(top),
      right_(right),
      bottom_(bottom),
      cornerWidth_(std::clamp<std::int64_t>(cornerWidth, 0, std::max<std::int64_t>(right - left, 0))),
      cornerHeight_(std::clamp<std::int64_t>(cornerHeight, 0, std::max<std::int64_t>(bottom - top, 0))) {
    if (isRounded() && cornerWidth_ <= largestWalkedEllipse && cornerHeight_ <= largestWalkedEllipse)
        corner_ = quarterEllipse(cornerWidth_, cornerHeight_);
    nearerMiddle_.assign(corner_.size(), 0);
    std::int64_t count = 0;
    for (std::size_t k = corner_.size(); k-- > 0;) {
        nearerMiddle_[k] = count;
        emptyCornerRows_ = emptyCornerRows_ || corner_[k].isEmpty();
        if (!corner_[k].isEmpty()) count += corner_[k].inner - corner_[k].outer + 1;
    }
}

std::int64_t RoundedBox::outlineIndex(std::int64_t x, std::int64_t y) const {
    if (corner_.empty()) return x - left_ + y - top_;  // a corner beyond any picture: any order will do
    const std::int64_t rowCount = std::int64_t(corner_.size()), columnCount = (cornerWidth_ + 1) / 2;
    const std::int64_t corner = nearerMiddle_[0] + corner_[0].inner - corner_[0].outer + 1;
    // The straight sides between the corners; -1 when an odd corner fills the box and two
    // corners share their middle pixel, which the outline passes once.
    const std::int64_t across = right_ - left_ - 2 * columnCount, down = bottom_ - top_ - 2 * rowCount;
    const std::int64_t fromTop = y - top_, fromBottom = bottom_ - 1 - y;
    const std::int64_t fromLeft = x - left_, fromRight = right_ - 1 - x;
    const std::int64_t topLeft = corner + across, bottomLeft = topLeft + corner + down;
    const std::int64_t bottomRight = bottomLeft + corner + across;
    const bool upper = fromTop < rowCount, lower = !upper && fromBottom < rowCount;
    if (upper || lower) {
        const std::int64_t k = upper ? fromTop : fromBottom;
        const QuarterRow& row = corner_[std::size_t(k)];
        // Along a corner from its middle row towards its middle column.
        const auto along = [&](std::int64_t fromEdge) { return nearerMiddle_[std::size_t(k)] + fromEdge - row.outer; };
        if (fromRight <= row.inner) return upper ? along(fromRight) : bottomRight + (corner - 1 - along(fromRight));
        if (fromLeft <= row.inner)
            return upper ? topLeft + (corner - 1 - along(fromLeft)) : bottomLeft + along(fromLeft);
        return upper ? corner + (fromRight - columnCount) : bottomLeft + corner + (fromLeft - columnCount);
    }
    if (fromLeft == 0) return topLeft + corner + (fromTop - rowCount);
    return bottomRight + corner + (fromBottom - rowCount);
}

QuarterRow RoundedBox::unwalkedCornerRow(std::int64_t k) const {
    // A corner too large to walk: the exact ellipse, the outline reaching in to where the row
    // above ends.
    const std::int64_t outer = exactEllipseRow(cornerWidth_, cornerHeight_, k).begin;
    const std::int64_t above = k > 0 ? exactEllipseRow(cornerWidth_, cornerHeight_, k - 1).begin : cornerWidth_ / 2;
    return {outer, std::max(outer, above - 1)};
}

}  // namespace doodle
