// How many screen pixels a picture pixel takes: num / den, the levels from 1/8 to 32. Screen
// point v shows picture pixel floor(v * den / num); picture pixel p covers the screen pixels
// from p * num / den on, so every screen pixel shows exactly one picture pixel (nearest
// neighbour) and a drag in screen pixels gives picture points whatever the level.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <array>
#include <cmath>
#include <cstdint>

namespace doodle {

struct Zoom {
    int num = 1;
    int den = 1;

    double scale() const { return double(num) / den; }
    bool isActual() const { return num == den; }
    // Screen pixel v (possibly fractional, possibly outside) to the picture pixel it shows.
    int toPicture(double v) const { return static_cast<int>(std::floor(v * den / num)); }
    // The first screen pixel of picture pixel p (or where p's pixel would start).
    int toScreen(int p) const { return static_cast<int>(std::floor(double(p) * num / den)); }
    QSize toScreen(QSize s) const { return {toScreen(s.width()), toScreen(s.height())}; }
    // The screen pixels showing any of the picture pixels of r.
    QRect toScreen(const QRect& r) const {
        return QRect(QPoint(toScreen(r.left()), toScreen(r.top())),
                     QPoint(toScreen(r.right() + 1) - 1, toScreen(r.bottom() + 1) - 1));
    }
    // The picture pixels shown by the screen pixels of r.
    QRect toPicture(const QRect& r) const {
        return QRect(QPoint(toPicture(r.left()), toPicture(r.top())),
                     QPoint(toPicture(r.right()), toPicture(r.bottom())));
    }
    friend bool operator==(const Zoom&, const Zoom&) = default;
};

inline constexpr std::array<Zoom, 13> zoomLevels = {{
    {1, 8},
    {1, 4},
    {1, 2},
    {1, 1},
    {2, 1},
    {3, 1},
    {4, 1},
    {6, 1},
    {8, 1},
    {12, 1},
    {16, 1},
    {24, 1},
    {32, 1},
}};

// The grid between picture pixels is drawn from this level on.
inline constexpr Zoom gridFrom{4, 1};

// The next level up (+1) or down (-1) from z, staying at the ends.
inline Zoom steppedZoom(Zoom z, int step) {
    std::size_t i = 0;
    while (i + 1 < zoomLevels.size() && zoomLevels[i].scale() < z.scale()) ++i;
    if (step > 0 && zoomLevels[i].scale() <= z.scale() && i + 1 < zoomLevels.size()) ++i;
    if (step < 0 && i > 0) --i;
    return zoomLevels[i];
}

// The largest level at which size fits in room (the smallest level when none does).
inline Zoom fittingZoom(QSize size, QSize room) {
    Zoom best = zoomLevels.front();
    for (const Zoom z : zoomLevels)
        if (z.toScreen(size.width()) <= room.width() && z.toScreen(size.height()) <= room.height()) best = z;
    return best;
}

}  // namespace doodle
