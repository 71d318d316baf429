#include "ImageControl.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace doodle {

namespace {
// Mouse positions are fractional on scaled screens; pixels are whole.
QPoint pixelOf(const QMouseEvent* event) {
    const QPointF p = event->position();
    return {static_cast<int>(std::floor(p.x())), static_cast<int>(std::floor(p.y()))};
}
}  // namespace

ImageControl::ImageControl(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);  // positions are shown while no button is held, too
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ImageControl::setPicture(Bitmap picture) {
    picture_ = std::move(picture);
    update();
}

void ImageControl::changed(const Rect& rect) {
    if (!rect.isEmpty()) update(rect.toQRect());
}

void ImageControl::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRect area = event->rect();
    const QRect shown = area.intersected(QRect(0, 0, picture_.width(), picture_.height()));
    if (!shown.isEmpty()) {
        // Wraps the bitmap's rows without copying them; only the asked-for area is drawn.
        const QImage view(picture_.row(0), picture_.width(), picture_.height(),
                          picture_.width() * Bitmap::bytesPerPixel, QImage::Format_RGB888);
        painter.drawImage(shown.topLeft(), view, shown);
    }
    // Only the part the picture leaves uncovered takes the background, so a repaint during a
    // drag writes each pixel once.
    if (shown == area) return;
    painter.setClipRegion(QRegion(area).subtracted(shown));
    painter.fillRect(area, palette().color(QPalette::Window));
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

}  // namespace doodle
