// The raster canvas that draws on a Bitmap, pixel for pixel as the Windows raster canvas does.
//
// Conventions every operation keeps:
// - A line from A to B paints every pixel of the line except B; the current position moves to B.
//   A line of no length paints nothing, whatever the pen.
// - Rectangle, ellipse and rounded rectangle take their corners in either order and span from
//   the smaller to the larger coordinate, the right and bottom edges excluded; a box of no width
//   or height paints nothing. Ellipses are integer midpoint ellipses fitted to the box's corner
//   pixels; a rounded rectangle's corners are the quarters of one such ellipse. The pen draws the
//   outline (wide pens centred on the edge pixels, with the pen's own round shape), the brush
//   fills the inside.
// - The pen's mode (copy or not-xor) applies to outline and fill.
// - Dashed and dotted styles apply at pen width 1; their gaps take the brush colour when the
//   brush is solid and are left untouched otherwise. Each line starts the pattern afresh; a
//   closed figure runs it once round its outline. Hatched brushes paint only their lines.
// - Where the Windows canvas paints a pixel twice within one figure, so does this one (a thin
//   ellipse's outline over its fill, a rectangle one pixel wide along both sides); a figure drawn
//   twice in not-xor mode leaves the bitmap as it was.
// - Everything is clipped to the bitmap, for any coordinates.
#pragma once

#include "Bitmap.h"
#include "Geometry.h"
#include "PenBrush.h"

#include <cstdint>

namespace doodle {

class RoundedBox;
class SpanPainter;

class Canvas {
public:
    explicit Canvas(Bitmap& bitmap) : bitmap_(&bitmap) {}

    // Draw on another bitmap from now on; pen, brush and position stay.
    void setBitmap(Bitmap& bitmap) { bitmap_ = &bitmap; }

    Pen& pen() { return pen_; }
    const Pen& pen() const { return pen_; }
    void setPen(const Pen& pen) { pen_ = pen; }
    Brush& brush() { return brush_; }
    const Brush& brush() const { return brush_; }
    void setBrush(const Brush& brush) { brush_ = brush; }

    Point penPos() const { return position_; }
    void moveTo(int x, int y) { position_ = {x, y}; }
    // Each line starts the pen style's pattern afresh at its first pixel, also when it
    // follows another line, as the Windows canvas does.
    void lineTo(int x, int y);
    void rectangle(int x1, int y1, int x2, int y2);
    void ellipse(int x1, int y1, int x2, int y2);
    // The corner ellipse is |cornerWidth| wide and |cornerHeight| high, at most the figure's size.
    void roundRect(int x1, int y1, int x2, int y2, int cornerWidth, int cornerHeight);
    // Paints the rectangle with the brush alone, always in copy mode (filling an area
    // replaces it, whatever mode the last figure left on the pen).
    void fillRect(const Rect& rect);
    // Paints the 4-connected surface of (x, y)'s colour around (x, y) with the brush, in the
    // pen's mode; a hatched brush keeps its phase on the picture. Nothing outside the bitmap.
    void floodFill(int x, int y);
    // Copies source's sourceRect pixel for pixel to dest (same size, else
    // std::invalid_argument: no stretching). Both sides are clipped, source may be this bitmap.
    void copyRect(const Rect& dest, const Bitmap& source, const Rect& sourceRect);
    // Copies all of source with its top-left pixel at (x, y).
    void draw(int x, int y, const Bitmap& source);

    // Bounding rectangle of every pixel the operations since the last reset may have changed.
    Rect changedRect() const { return changed_; }
    void resetChangedRect() { changed_ = {}; }
    Rect takeChangedRect();

private:
    void drawClosed(const RoundedBox& box);
    void drawThinClosed(SpanPainter& painter, const RoundedBox& box);
    void drawStrokedClosed(SpanPainter& painter, const RoundedBox& box, std::int64_t width);
    void drawThinLine(Point from, Point to);
    void drawWideLine(Point from, Point to);
    void copyPixels(std::int64_t destX, std::int64_t destY, const Bitmap& source, const Rect& sourceRect);

    Bitmap* bitmap_;
    Pen pen_;
    Brush brush_;
    Point position_;
    Rect changed_;
};

}  // namespace doodle
