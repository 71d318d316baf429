// Points and rectangles in picture coordinates. A Rect spans [left, right) x [top, bottom):
// the right and bottom edges are outside it, as everywhere on the canvas.
#pragma once

#include <QPoint>
#include <QRect>

namespace doodle {

struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    // For rectangles no wider or higher than the int range (the canvas's own results are).
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool isEmpty() const { return right <= left || bottom <= top; }
    // The smallest rectangle holding both; an empty one adds nothing.
    Rect united(const Rect& other) const;
    QRect toQRect() const { return isEmpty() ? QRect() : QRect(left, top, width(), height()); }
    friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace doodle
