#include "Canvas.h"

#include "FigureRows.h"
#include "RasterSpans.h"
#include "ThinLine.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace doodle {

namespace {

std::int64_t penWidth(const Pen& pen) { return std::max(pen.width, 1); }

bool isStyled(const Pen& pen) { return penWidth(pen) == 1 && pen.style != PenStyle::psSolid; }

RoundedBox boxOf(int x1, int y1, int x2, int y2, std::int64_t cornerWidth, std::int64_t cornerHeight) {
    RoundedBox box;
    box.left = std::min(x1, x2);
    box.right = std::max(x1, x2);
    box.top = std::min(y1, y2);
    box.bottom = std::max(y1, y2);
    box.cornerWidth = std::min(std::abs(cornerWidth), box.right - box.left);
    box.cornerHeight = std::min(std::abs(cornerHeight), box.bottom - box.top);
    return box;
}

// The pixels of row y inside a one-pixel outline: a one-pixel outline is the figure's border,
// the pixels with a neighbour outside the figure, so it is closed and one pixel thin.
Span borderInside(const RoundedBox& box, std::int64_t y) {
    const Span row = box.row(y);
    return Span{row.begin + 1, row.end - 1}.intersected(box.row(y - 1)).intersected(box.row(y + 1));
}

// One pixel of a one-pixel stroke: the pen where its style draws, else the gap colour.
void paintStrokePixel(SpanPainter& painter, std::int64_t x, std::int64_t y, std::int64_t index,
                      const Pen& pen, const Brush& brush) {
    if (penStyleDraws(pen.style, index))
        painter.paintPixel(x, y, pen.colour, pen.mode);
    else if (brush.style == BrushStyle::bsSolid)
        painter.paintPixel(x, y, brush.colour, pen.mode);
}

// Part of a closed figure's outline on row y. A styled pen counts its pattern along x on
// runs (flat parts of the outline) and along y on single pixels (steep parts), from the
// figure's top-left corner, so the pattern follows the outline in both directions.
void paintOutline(SpanPainter& painter, std::int64_t y, Span span, const RoundedBox& box,
                  const Pen& pen, const Brush& brush) {
    if (span.isEmpty()) return;
    if (!isStyled(pen)) {
        painter.paint(y, span, pen.colour, pen.mode);
        return;
    }
    const bool alongX = span.length() > 1;
    const Span visible = span.intersected(painter.columns());
    for (std::int64_t x = visible.begin; x < visible.end; ++x)
        paintStrokePixel(painter, x, y, alongX ? x - box.left : y - box.top, pen, brush);
}

}  // namespace

void Canvas::drawClosed(const RoundedBox& box) {
    if (box.isEmpty()) return;
    SpanPainter painter(*bitmap_, changed_);
    const std::int64_t width = penWidth(pen_);
    // Outline = outer minus inner, fill = inner: the two never share a pixel. A wide outline
    // reaches width / 2 pixels out of the figure's edge and the rest in.
    const RoundedBox outer = box.grown(width / 2);
    const RoundedBox inner = box.grown(width / 2 - width);
    const Span rows = outer.rows().intersected(painter.rows());
    for (std::int64_t y = rows.begin; y < rows.end; ++y) {
        const Span o = outer.row(y);
        const Span i = width == 1 ? borderInside(box, y) : inner.row(y).intersected(o);
        if (i.isEmpty()) {
            paintOutline(painter, y, o, box, pen_, brush_);
            continue;
        }
        paintOutline(painter, y, {o.begin, i.begin}, box, pen_, brush_);
        paintOutline(painter, y, {i.end, o.end}, box, pen_, brush_);
        painter.paint(y, i, brush_.colour, pen_.mode, brush_.style);
    }
}

void Canvas::lineTo(int x, int y) {
    const Point from = position_, to{x, y};
    position_ = to;
    if (from == to) return;
    if (penWidth(pen_) == 1)
        drawThinLine(from, to);
    else
        drawWideLine(from, to);
}

void Canvas::drawThinLine(Point from, Point to) {
    SpanPainter painter(*bitmap_, changed_);
    const ThinLine line(from.x, from.y, to.x, to.y);
    const Span visible = line.visible(bitmap_->width(), bitmap_->height());
    for (std::int64_t i = visible.begin; i < visible.end; ++i)
        paintStrokePixel(painter, line.xAt(i), line.yAt(i), stylePhase_ + i, pen_, brush_);
    stylePhase_ = (stylePhase_ + line.length() % penStyleCycle) % penStyleCycle;
}

void Canvas::drawWideLine(Point from, Point to) {
    SpanPainter painter(*bitmap_, changed_);
    const std::int64_t width = penWidth(pen_);
    // An even width has no centre pixel: centre it between pixels, reaching width / 2 up and
    // left of the line and width / 2 - 1 down and right, as the outlines of closed figures do.
    const double shift = width % 2 == 0 ? 0.5 : 0.0;
    const Capsule capsule{from.x - shift, from.y - shift, to.x - shift, to.y - shift, width / 2.0};
    const Span rows = capsule.rows().intersected(painter.rows());
    for (std::int64_t y = rows.begin; y < rows.end; ++y)
        painter.paint(y, capsule.row(y), pen_.colour, pen_.mode);
}

void Canvas::rectangle(int x1, int y1, int x2, int y2) { drawClosed(boxOf(x1, y1, x2, y2, 0, 0)); }

void Canvas::ellipse(int x1, int y1, int x2, int y2) {
    drawClosed(boxOf(x1, y1, x2, y2, std::int64_t{x2} - x1, std::int64_t{y2} - y1));
}

void Canvas::roundRect(int x1, int y1, int x2, int y2, int cornerWidth, int cornerHeight) {
    drawClosed(boxOf(x1, y1, x2, y2, cornerWidth, cornerHeight));
}

void Canvas::fillRect(const Rect& rect) {
    if (rect.isEmpty()) return;
    SpanPainter painter(*bitmap_, changed_);
    const Span rows = Span{rect.top, rect.bottom}.intersected(painter.rows());
    for (std::int64_t y = rows.begin; y < rows.end; ++y)
        painter.paint(y, {rect.left, rect.right}, brush_.colour, PenMode::pmCopy, brush_.style);
}

void Canvas::copyRect(const Rect& dest, const Bitmap& source, const Rect& sourceRect) {
    // In 64 bits: a rectangle far out may span more than the int range.
    const auto extent = [](int from, int to) { return std::int64_t{to} - from; };
    if (extent(dest.left, dest.right) != extent(sourceRect.left, sourceRect.right) ||
        extent(dest.top, dest.bottom) != extent(sourceRect.top, sourceRect.bottom))
        throw std::invalid_argument("copyRect needs rectangles of the same size");
    copyPixels(dest.left, dest.top, source, sourceRect);
}

void Canvas::draw(int x, int y, const Bitmap& source) {
    copyPixels(x, y, source, {0, 0, source.width(), source.height()});
}

void Canvas::copyPixels(std::int64_t destX, std::int64_t destY, const Bitmap& source, const Rect& sourceRect) {
    // Clip in source coordinates against both bitmaps; 64 bits keep far offsets exact.
    const std::int64_t offsetX = destX - sourceRect.left, offsetY = destY - sourceRect.top;
    const std::int64_t left = std::max<std::int64_t>({sourceRect.left, 0, -offsetX});
    const std::int64_t top = std::max<std::int64_t>({sourceRect.top, 0, -offsetY});
    const std::int64_t right = std::min<std::int64_t>({sourceRect.right, source.width(), bitmap_->width() - offsetX});
    const std::int64_t bottom = std::min<std::int64_t>({sourceRect.bottom, source.height(), bitmap_->height() - offsetY});
    if (right <= left || bottom <= top) return;
    // A copy within one bitmap may overlap itself: read from a snapshot of the source.
    const Bitmap snapshot = &source == bitmap_ ? source : Bitmap();
    const Bitmap& from = &source == bitmap_ ? snapshot : source;
    const std::size_t bytes = std::size_t(right - left) * Bitmap::bytesPerPixel;
    for (std::int64_t y = top; y < bottom; ++y)
        std::memcpy(bitmap_->row(int(y + offsetY)) + std::size_t(left + offsetX) * Bitmap::bytesPerPixel,
                    from.row(int(y)) + std::size_t(left) * Bitmap::bytesPerPixel, bytes);
    changed_ = changed_.united({int(left + offsetX), int(top + offsetY), int(right + offsetX), int(bottom + offsetY)});
}

Rect Canvas::takeChangedRect() {
    const Rect r = changed_;
    changed_ = {};
    return r;
}

}  // namespace doodle
