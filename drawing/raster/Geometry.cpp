/*
 * Joins two rectangles edge by edge, returning early for empty ones, whose coordinates would
 * otherwise stretch the result.
 */
#include "Geometry.h"

#include <algorithm>

namespace doodle {

Rect Rect::united(const Rect& other) const {
    if (other.isEmpty()) return *this;
    if (isEmpty()) return other;
    return {std::min(left, other.left), std::min(top, other.top), std::max(right, other.right),
            std::max(bottom, other.bottom)};
}

}  // namespace doodle
