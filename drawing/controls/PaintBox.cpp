/*
 * Keeps a bitmap at picture scale and stretches it over the widget. A paint event first fits the
 * bitmap to the box's picture size, then emits paint so that handlers can draw on it, and then
 * shows the result.
 */
#include "PaintBox.h"

#include <QMouseEvent>
#include <QPainter>

namespace doodle {

PaintBox::PaintBox(QWidget* parent) : QWidget(parent) {}

Canvas& PaintBox::canvas() {
    const QSize size = pictureGeometry_.size();
    if (surface_.width() != size.width() || surface_.height() != size.height())
        surface_.resize(size.width(), size.height());
    return canvas_;
}

void PaintBox::setPictureGeometry(const QRect& geometry) {
    pictureGeometry_ = geometry;
    setGeometry(zoom_.toScreen(geometry));
}

void PaintBox::setZoom(Zoom zoom) {
    zoom_ = zoom;
    setPictureGeometry(pictureGeometry_);
}

void PaintBox::paintEvent(QPaintEvent*) {
    canvas();
    // The handler must be connected directly, because its drawing has to be finished before the
    // image is taken below.
    emit paint();
    QPainter painter(this);
    painter.drawImage(QRect(QPoint(0, 0), size()), surface_.toImage());  // nearest neighbour
}

void PaintBox::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    emit mouseDown(event->button(), event->modifiers(), p.x(), p.y());
    event->accept();
}

}  // namespace doodle
