#include "Canvas.h"

#include "FigureRows.h"
#include "FloodFill.h"
#include "RasterSpans.h"
#include "ThinLine.h"
#include "WideLine.h"
#include "WideOutline.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace doodle {

namespace {

std::int64_t penWidth(const Pen& pen) { return std::max(pen.width, 1); }

bool isStyled(const Pen& pen) { return penWidth(pen) == 1 && pen.style != PenStyle::psSolid; }

RoundedBox boxOf(int x1, int y1, int x2, int y2, std::int64_t cornerWidth, std::int64_t cornerHeight) {
    return {std::min(x1, x2), std::min(y1, y2),      std::max(x1, x2),
            std::max(y1, y2), std::abs(cornerWidth), std::abs(cornerHeight)};
}

// A wide pen's outline runs through the centres of the figure's edge pixels: each edge pixel c
// carries the pen from c - width / 2 to c + (width - 1) / 2. Its outer corners are rounded by
// the pen's own shape, an integer ellipse width x width.
RoundedBox wideOutlineOuter(const RoundedBox& box, std::int64_t width) {
    const std::int64_t out = width / 2, in = (width - 1) / 2;
    const std::int64_t grow = width - 1;
    const std::int64_t cw = box.isRounded() ? box.cornerWidth() + grow : width;
    const std::int64_t ch = box.isRounded() ? box.cornerHeight() + grow : width;
    return {box.left() - out, box.top() - out, box.right() + in, box.bottom() + in, cw, ch};
}

RoundedBox wideOutlineInner(const RoundedBox& box, std::int64_t width) {
    const std::int64_t out = width / 2, in = (width - 1) / 2;
    const std::int64_t shrink = width + 1;
    const std::int64_t cw = box.isRounded() ? std::max<std::int64_t>(box.cornerWidth() - shrink, 0) : 0;
    const std::int64_t ch = box.isRounded() ? std::max<std::int64_t>(box.cornerHeight() - shrink, 0) : 0;
    return {box.left() + in + 1, box.top() + in + 1, box.right() - 1 - out, box.bottom() - 1 - out, cw, ch};
}

// One pixel of a one-pixel stroke: the pen where its style draws, else the gap colour.
void paintStrokePixel(SpanPainter& painter, std::int64_t x, std::int64_t y, std::int64_t index, const Pen& pen,
                      const Brush& brush) {
    if (penStyleDraws(pen.style, index)) painter.paintPixel(x, y, pen.colour, pen.mode);
    else if (brush.style == BrushStyle::bsSolid) painter.paintPixel(x, y, brush.colour, pen.mode);
}

// Part of a rounded figure's one-pixel outline on row y, in the pen's style.
void paintOutline(SpanPainter& painter, std::int64_t y, Span span, const RoundedBox& box, const Pen& pen,
                  const Brush& brush) {
    if (span.isEmpty()) return;
    if (!isStyled(pen)) {
        painter.paint(y, span, pen.colour, pen.mode);
        return;
    }
    const Span visible = span.intersected(painter.columns());
    for (std::int64_t x = visible.begin; x < visible.end; ++x)
        paintStrokePixel(painter, x, y, box.outlineIndex(x, y), pen, brush);
}

// The visible pixels of a one-pixel side from (x, y) along (dx, dy), a unit step, `count`
// pixels long, numbered along the outline from `first`.
void paintSide(SpanPainter& painter, std::int64_t x, std::int64_t y, int dx, int dy, std::int64_t count,
               std::int64_t first, const Pen& pen, const Brush& brush) {
    std::int64_t lo = 0, hi = count;
    const auto clip = [&](std::int64_t start, int step, std::int64_t size) {
        if (step == 0) {
            if (start < 0 || start >= size) hi = lo;
        } else if (step > 0) {
            lo = std::max(lo, -start), hi = std::min(hi, size - start);
        } else {
            lo = std::max(lo, start - size + 1), hi = std::min(hi, start + 1);
        }
    };
    clip(x, dx, painter.columns().end);
    clip(y, dy, painter.rows().end);
    for (std::int64_t i = lo; i < hi; ++i) paintStrokePixel(painter, x + i * dx, y + i * dy, first + i, pen, brush);
}

// A rectangle's one-pixel outline drawn as its four sides, each up to the next corner: a
// rectangle one pixel wide or high paints the pixels of its two long sides twice.
void paintRectangleSides(SpanPainter& painter, const RoundedBox& box, const Pen& pen, const Brush& brush) {
    const std::int64_t across = box.right() - 1 - box.left(), down = box.bottom() - 1 - box.top();
    paintSide(painter, box.right() - 1, box.top(), -1, 0, across, 0, pen, brush);
    paintSide(painter, box.left(), box.top(), 0, 1, down, across, pen, brush);
    paintSide(painter, box.left(), box.bottom() - 1, 1, 0, across, across + down, pen, brush);
    paintSide(painter, box.right() - 1, box.bottom() - 1, 0, -1, down, 2 * across + down, pen, brush);
}

}  // namespace

void Canvas::drawClosed(const RoundedBox& box) {
    if (box.isEmpty()) return;
    const std::int64_t width = penWidth(pen_);
    // A box of a single pixel is too small for a one-pixel pen to draw, as on the Windows canvas.
    if (width == 1 && box.right() - box.left() == 1 && box.bottom() - box.top() == 1) return;
    SpanPainter painter(*bitmap_, changed_);
    if (width == 1) {
        drawThinClosed(painter, box);
        return;
    }
    if (WideOutline::strokes(box, width)) {
        drawStrokedClosed(painter, box, width);
        return;
    }
    // Outline = outer minus inner, fill = inner: the two never share a pixel.
    const RoundedBox outer = wideOutlineOuter(box, width), inner = wideOutlineInner(box, width);
    const Span rows = outer.rows().intersected(painter.rows());
    for (std::int64_t y = rows.begin; y < rows.end; ++y) {
        const Span o = outer.row(y);
        const Span i = inner.row(y).intersected(o);
        if (i.isEmpty()) {
            painter.paint(y, o, pen_.colour, pen_.mode);
            continue;
        }
        painter.paint(y, {o.begin, i.begin}, pen_.colour, pen_.mode);
        painter.paint(y, {i.end, o.end}, pen_.colour, pen_.mode);
        painter.paint(y, i, brush_.colour, pen_.mode, brush_.style);
    }
}

void Canvas::drawStrokedClosed(SpanPainter& painter, const RoundedBox& box, std::int64_t width) {
    const WideOutline outline(box, width, painter.rows(), painter.columns());
    const Span rows = outline.rows();
    const auto fill = [&](std::int64_t y, Span span) {
        if (!span.isEmpty()) painter.paint(y, span, brush_.colour, pen_.mode, brush_.style);
    };
    for (std::int64_t y = rows.begin; y < rows.end; ++y) {
        // The brush fills what the one-pixel figure covers and the outline leaves.
        const Span figure = box.row(y);
        std::int64_t from = figure.begin;
        const int count = outline.spanCount(y);
        for (int i = 0; i < count; ++i) {
            const Span s = outline.span(y, i);
            fill(y, Span{from, s.begin}.intersected(figure));
            painter.paint(y, s, pen_.colour, pen_.mode);
            from = std::max(from, s.end);
        }
        fill(y, Span{from, figure.end}.intersected(figure));
    }
}

void Canvas::drawThinClosed(SpanPainter& painter, const RoundedBox& box) {
    if (!box.isRounded() && (isStyled(pen_) || box.right() - box.left() == 1 || box.bottom() - box.top() == 1)) {
        const Span rows = box.rows().intersected(painter.rows());
        for (std::int64_t y = rows.begin; y < rows.end; ++y)
            painter.paint(y, box.inside(y), brush_.colour, pen_.mode, brush_.style);
        paintRectangleSides(painter, box, pen_, brush_);
        return;
    }
    // Ellipses and rounded rectangles fill their whole figure and draw the outline over it,
    // so in not-xor mode their outline pixels change twice, as on the Windows canvas.
    const bool fillUnder = box.isRounded();
    const Span rows = box.rows().intersected(painter.rows());
    for (std::int64_t y = rows.begin; y < rows.end; ++y) {
        const RoundedBox::RowParts parts = box.rowParts(y);
        const Span o = parts.row;
        if (o.isEmpty()) continue;
        const Span i = parts.inside.intersected(o);
        painter.paint(y, fillUnder ? o : i, brush_.colour, pen_.mode, brush_.style);
        if (i.isEmpty()) {
            paintOutline(painter, y, o, box, pen_, brush_);
        } else {
            paintOutline(painter, y, {o.begin, i.begin}, box, pen_, brush_);
            paintOutline(painter, y, {i.end, o.end}, box, pen_, brush_);
        }
    }
}

void Canvas::lineTo(int x, int y) {
    const Point from = position_, to{x, y};
    position_ = to;
    if (from == to) return;
    if (penWidth(pen_) == 1) drawThinLine(from, to);
    else drawWideLine(from, to);
}

void Canvas::drawThinLine(Point from, Point to) {
    SpanPainter painter(*bitmap_, changed_);
    const ThinLine line(from.x, from.y, to.x, to.y);
    const Span visible = line.visible(bitmap_->width(), bitmap_->height());
    for (std::int64_t i = visible.begin; i < visible.end; ++i)
        paintStrokePixel(painter, line.xAt(i), line.yAt(i), i, pen_, brush_);
}

void Canvas::drawWideLine(Point from, Point to) {
    SpanPainter painter(*bitmap_, changed_);
    const WideLine line(from.x, from.y, to.x, to.y, penWidth(pen_));
    line.forEachRow(painter.rows(), [&](std::int64_t y, const RowSpans& spans) {
        for (int i = 0; i < spans.count; ++i) painter.paint(y, spans.parts[i], pen_.colour, pen_.mode);
    });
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

void Canvas::floodFill(int x, int y) {
    if (brush_.style == BrushStyle::bsClear) return;
    // Each run is painted as soon as it is found; the search knows it as found, so a hatch's
    // gaps left in the surface's colour are not taken for more of the surface.
    SpanPainter painter(*bitmap_, changed_);
    surfaceAround(*bitmap_, x, y, [&](int row, RowRun run) {
        painter.paint(row, {run.begin, run.end}, brush_.colour, pen_.mode, brush_.style);
    });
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
    const std::int64_t bottom =
        std::min<std::int64_t>({sourceRect.bottom, source.height(), bitmap_->height() - offsetY});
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
