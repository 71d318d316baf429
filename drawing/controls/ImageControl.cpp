#include "ImageControl.h"

#include "ZoomedView.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>

namespace doodle {

ImageControl::ImageControl(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);  // positions are shown while no button is held, too
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ImageControl::setPicture(Bitmap picture) {
    picture_ = std::move(picture);
    update();
}

void ImageControl::changed(const Rect& rect) {
    if (!rect.isEmpty()) update(zoom_.toScreen(rect.toQRect()));
}

void ImageControl::setExtent(QSize extent) {
    extent_ = extent;
    resize(zoom_.toScreen(extent_));
}

void ImageControl::setZoom(Zoom zoom) {
    zoom_ = zoom;
    setExtent(extent_);
    update();
}

void ImageControl::setGridShown(bool shown) {
    grid_ = shown;
    update();
}

void ImageControl::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRect area = event->rect();
    const QRect shown = area.intersected(zoom_.toScreen(QRect(0, 0, picture_.width(), picture_.height())));
    const bool grid = grid_ && zoom_.scale() >= gridFrom.scale();
    if (!shown.isEmpty() && zoom_.isActual() && !grid) {
        // Wraps the bitmap's rows without copying them; only the asked-for area is drawn.
        const QImage view(picture_.row(0), picture_.width(), picture_.height(),
                          picture_.width() * Bitmap::bytesPerPixel, QImage::Format_RGB888);
        painter.drawImage(shown.topLeft(), view, shown);
    } else if (!shown.isEmpty()) {
        painter.drawImage(shown.topLeft(), zoomedPart(picture_, shown, zoom_, grid));
    }
    // Only the part the picture leaves uncovered takes the background, so a repaint during a
    // drag writes each pixel once.
    if (shown == area) return;
    painter.setClipRegion(QRegion(area).subtracted(shown));
    painter.fillRect(area, palette().color(QPalette::Window));
}

// Mouse positions are fractional on scaled screens; picture pixels are whole.
QPoint ImageControl::pixelOf(const QMouseEvent* event) const {
    const QPointF p = event->position();
    return {zoom_.toPicture(p.x()), zoom_.toPicture(p.y())};
}

void ImageControl::mousePressEvent(QMouseEvent* event) {
    const QPoint p = pixelOf(event);
    emit mouseDown(event->button(), event->modifiers(), p.x(), p.y());
}

void ImageControl::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = pixelOf(event);
    emit mouseMove(event->modifiers(), p.x(), p.y());
}

void ImageControl::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint p = pixelOf(event);
    emit mouseUp(event->button(), event->modifiers(), p.x(), p.y());
}

void ImageControl::wheelEvent(QWheelEvent* event) {
    if (!(event->modifiers() & Qt::ControlModifier)) return event->ignore();  // the view scrolls
    constexpr int StepAngle = 120;                                            // one notch, in eighths of a degree
    wheelAngle_ += event->angleDelta().y();
    const int steps = wheelAngle_ / StepAngle;
    wheelAngle_ -= steps * StepAngle;
    if (steps != 0) emit zoomWheel(steps, event->position());
    event->accept();
}

}  // namespace doodle
