/*
 * Lets the handler of the paint signal draw on a widget-sized bitmap, then copies that bitmap to
 * the screen.
 */
#include "PaintBox.h"

#include <QMouseEvent>
#include <QPainter>

namespace doodle {

PaintBox::PaintBox(QWidget* parent) : QWidget(parent) {}

Canvas& PaintBox::canvas() {
    if (surface_.width() != width() || surface_.height() != height()) surface_.resize(width(), height());
    return canvas_;
}

void PaintBox::paintEvent(QPaintEvent*) {
    // Sizes the surface before it is shown, even when no handler calls canvas().
    canvas();
    emit paint();
    QPainter painter(this);
    painter.drawImage(0, 0, surface_.toImage());
}

void PaintBox::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    emit mouseDown(event->button(), event->modifiers(), p.x(), p.y());
    event->accept();
}

}  // namespace doodle
